// Draws the program's icons at build time, so that they stay crisp at the sizes the program
// shows them: the record icons at 25 by 25 pixels (and twice that for high-density screens),
// the program icon at 64 by 64.
//
// Usage: IconPainter OUTPUT_FOLDER

#include <QColor>
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPolygonF>

#include <cstdio>
#include <functional>

namespace {

using Drawing = std::function<void(QPainter &)>;

const QColor outline(70, 70, 70);
const QColor folderFront(245, 196, 70);
const QColor folderBack(222, 160, 40);
const QColor paper(252, 252, 252);
const QColor paperFold(205, 205, 205);
const QColor markGreen(40, 150, 60);
const QColor partialBlue(50, 110, 200);

// A folder filling the 25-unit square, leaving the lower right corner for a badge.
void drawFolder(QPainter &painter)
{
    painter.setPen(QPen(outline, 1.0));
    painter.setBrush(folderBack);
    painter.drawPolygon(QPolygonF({{2.5, 6.5}, {9.5, 6.5}, {11.5, 4.5}, {20.5, 4.5}, {20.5, 19.5}, {2.5, 19.5}}));
    painter.setBrush(folderFront);
    painter.drawRect(QRectF(2.5, 8.5, 18.0, 11.0));
}

// A sheet of paper with a folded corner.
void drawPage(QPainter &painter)
{
    painter.setPen(QPen(outline, 1.0));
    painter.setBrush(paper);
    painter.drawPolygon(QPolygonF({{5.5, 2.5}, {14.5, 2.5}, {19.5, 7.5}, {19.5, 21.5}, {5.5, 21.5}}));
    painter.setBrush(paperFold);
    painter.drawPolygon(QPolygonF({{14.5, 2.5}, {14.5, 7.5}, {19.5, 7.5}}));
    painter.setPen(QPen(paperFold, 1.0));
    for (double y = 11.5; y < 20; y += 3)
        painter.drawLine(QPointF(8, y), QPointF(17, y));
}

// A round badge in the lower right corner, left with a white pen for its sign.
void drawBadge(QPainter &painter, const QColor &colour, double signWidth)
{
    painter.setPen(QPen(Qt::white, 1.0));
    painter.setBrush(colour);
    painter.drawEllipse(QPointF(18.0, 18.0), 6.0, 6.0);
    painter.setPen(QPen(Qt::white, signWidth, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(Qt::NoBrush);
}

// A badge with a check mark: the entry is marked.
void drawCheckBadge(QPainter &painter)
{
    drawBadge(painter, markGreen, 2.0);
    painter.drawPolyline(QPolygonF({{15.0, 18.2}, {17.3, 20.5}, {21.0, 15.5}}));
}

// A badge with a bar: only part of what the directory holds is marked.
void drawPartialBadge(QPainter &painter)
{
    drawBadge(painter, partialBlue, 2.2);
    painter.drawLine(QPointF(15.0, 18.0), QPointF(21.0, 18.0));
}

// The program icon: a tape cartridge with an arrow out of it, on a 64-unit square.
void drawProgramIcon(QPainter &painter)
{
    painter.scale(64.0 / 25.0, 64.0 / 25.0);
    painter.setPen(QPen(outline, 0.8));
    painter.setBrush(QColor(60, 70, 90));
    painter.drawRoundedRect(QRectF(1.5, 4.5, 22.0, 15.0), 2.0, 2.0);
    painter.setBrush(QColor(230, 230, 235));
    painter.drawRect(QRectF(4.0, 7.0, 17.0, 7.0));
    painter.setBrush(QColor(90, 60, 40));
    painter.drawEllipse(QPointF(8.5, 10.5), 2.5, 2.5);
    painter.drawEllipse(QPointF(16.5, 10.5), 2.5, 2.5);
    painter.setPen(QPen(QColor(90, 60, 40), 1.0));
    painter.drawLine(QPointF(8.5, 13.0), QPointF(16.5, 13.0));
    painter.setPen(QPen(Qt::white, 0.6));
    painter.setBrush(markGreen);
    painter.drawPolygon(
        QPolygonF({{12.5, 24.5}, {7.5, 19.5}, {10.5, 19.5}, {10.5, 15.5}, {14.5, 15.5}, {14.5, 19.5}, {17.5, 19.5}}));
}

bool paint(const QString &file, int pixels, double unitsAcross, const Drawing &drawing)
{
    QImage image(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.scale(pixels / unitsAcross, pixels / unitsAcross);
    drawing(painter);
    painter.end();
    return image.save(file, "PNG");
}

} // namespace

int main(int argc, char *argv[])
{
    QGuiApplication application(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: IconPainter OUTPUT_FOLDER\n");
        return 2;
    }
    const QDir folder(QString::fromLocal8Bit(argv[1]));
    const struct
    {
        int id;
        Drawing drawing;
    } recordIcons[] = {
        {2, drawFolder},
        {3, drawPage},
        {4,
         [](QPainter &p) {
             drawFolder(p);
             drawPartialBadge(p);
         }},
        {5,
         [](QPainter &p) {
             drawFolder(p);
             drawCheckBadge(p);
         }},
        {6,
         [](QPainter &p) {
             drawPage(p);
             drawCheckBadge(p);
         }},
    };
    bool saved = paint(folder.filePath(QStringLiteral("1.png")), 64, 64, drawProgramIcon);
    for (const auto &icon : recordIcons) {
        saved = paint(folder.filePath(QStringLiteral("%1.png").arg(icon.id)), 25, 25, icon.drawing) && saved;
        saved = paint(folder.filePath(QStringLiteral("%1@2x.png").arg(icon.id)), 50, 25, icon.drawing) && saved;
    }
    if (!saved)
        std::fprintf(stderr, "IconPainter: cannot write the icons into %s\n", argv[1]);
    return saved ? 0 : 1;
}
