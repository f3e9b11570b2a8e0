// Draws the program's icons at build time, so that they stay crisp at the sizes the program
// shows them: the record icons at 25 by 25 pixels (and twice that for high-density screens), and
// the program icon at every size given for the desktop, which the window uses as well.
//
// Usage: IconPainter OUTPUT_FOLDER [DESKTOP_ICON_SIZE...]

#include <QColor>
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <QStringList>

#include <algorithm>
#include <cmath>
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
const QColor linkBlue(30, 90, 180);
const QColor pipeGrey(150, 170, 190);
const QColor pipeDark(100, 120, 145);
const QColor caseGrey(200, 200, 205);
const QColor screenDark(40, 45, 55);
const QColor promptGreen(110, 220, 120);
const QColor driveFront(160, 160, 170);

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

// A small white tile in the lower left corner that carries the sign of a kind of file, as file
// managers mark links; the mark's badge keeps the lower right.
void drawEmblemTile(QPainter &painter)
{
    painter.setPen(QPen(outline, 1.0));
    painter.setBrush(Qt::white);
    painter.drawRoundedRect(QRectF(1.5, 12.5, 10.0, 10.0), 1.5, 1.5);
}

// A symbolic link: the page, and on its tile an arrow that bends up to the right.
void drawSymbolicLink(QPainter &painter)
{
    drawPage(painter);
    drawEmblemTile(painter);
    painter.setPen(QPen(linkBlue, 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(Qt::NoBrush);
    QPainterPath bend(QPointF(4.0, 20.5));
    bend.cubicTo(QPointF(4.0, 16.5), QPointF(5.5, 15.5), QPointF(9.0, 15.5));
    painter.drawPath(bend);
    painter.setPen(Qt::NoPen);
    painter.setBrush(linkBlue);
    painter.drawPolygon(QPolygonF({{10.5, 15.5}, {7.5, 13.2}, {7.5, 17.8}}));
}

// A hard link: a second page behind the first, the same contents under another name, and on the
// tile two links of a chain.
void drawHardLink(QPainter &painter)
{
    painter.setPen(QPen(outline, 1.0));
    painter.setBrush(paperFold);
    painter.drawRect(QRectF(8.5, 1.5, 13.0, 17.0));
    drawPage(painter);
    drawEmblemTile(painter);
    painter.setPen(QPen(linkBlue, 1.4));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(QRectF(3.0, 15.0, 4.6, 3.0), 1.5, 1.5);
    painter.drawRoundedRect(QRectF(5.4, 17.0, 4.6, 3.0), 1.5, 1.5);
}

// A named pipe: a length of pipe with a flange at either end and the flow through it.
void drawNamedPipe(QPainter &painter)
{
    painter.setPen(QPen(outline, 1.0));
    painter.setBrush(pipeGrey);
    painter.drawRect(QRectF(4.5, 8.5, 16.0, 8.0));
    painter.setBrush(pipeDark);
    painter.drawRoundedRect(QRectF(1.5, 6.5, 3.0, 12.0), 1.0, 1.0);
    painter.drawRoundedRect(QRectF(20.5, 6.5, 3.0, 12.0), 1.0, 1.0);
    painter.setPen(QPen(Qt::white, 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.drawLine(QPointF(7.0, 12.5), QPointF(16.0, 12.5));
    painter.drawPolyline(QPolygonF({{14.0, 10.3}, {17.0, 12.5}, {14.0, 14.7}}));
}

// A character device: a terminal, a screen with a prompt on a stand.
void drawCharacterDevice(QPainter &painter)
{
    painter.setPen(QPen(outline, 1.0));
    painter.setBrush(caseGrey);
    painter.drawRoundedRect(QRectF(1.5, 2.5, 21.0, 15.0), 1.5, 1.5);
    painter.setBrush(screenDark);
    painter.drawRect(QRectF(3.5, 4.5, 17.0, 11.0));
    painter.setBrush(caseGrey);
    painter.drawRect(QRectF(9.5, 17.5, 5.0, 2.0));
    painter.drawRoundedRect(QRectF(5.5, 19.5, 13.0, 2.0), 1.0, 1.0);
    painter.setPen(QPen(promptGreen, 1.4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.drawPolyline(QPolygonF({{5.5, 7.0}, {8.0, 9.0}, {5.5, 11.0}}));
    painter.drawLine(QPointF(9.5, 12.0), QPointF(13.0, 12.0));
}

// A block device: a drive, its front with the slots of its vents and a light.
void drawBlockDevice(QPainter &painter)
{
    painter.setPen(QPen(outline, 1.0));
    painter.setBrush(caseGrey);
    painter.drawPolygon(QPolygonF({{1.5, 10.5}, {5.5, 5.5}, {23.5, 5.5}, {19.5, 10.5}}));
    painter.setBrush(driveFront);
    painter.drawRect(QRectF(1.5, 10.5, 18.0, 8.0));
    painter.setBrush(caseGrey);
    painter.drawPolygon(QPolygonF({{19.5, 10.5}, {23.5, 5.5}, {23.5, 13.5}, {19.5, 18.5}}));
    painter.setPen(QPen(outline, 1.0));
    for (double x = 4.5; x < 12; x += 2.5)
        painter.drawLine(QPointF(x, 12.5), QPointF(x, 16.5));
    painter.setPen(Qt::NoPen);
    painter.setBrush(markGreen);
    painter.drawEllipse(QPointF(16.0, 14.5), 1.5, 1.5);
}

// A socket: the round face of a wall socket with its two holes.
void drawSocket(QPainter &painter)
{
    painter.setPen(QPen(outline, 1.0));
    painter.setBrush(caseGrey);
    painter.drawRoundedRect(QRectF(1.5, 1.5, 19.0, 19.0), 4.0, 4.0);
    painter.setBrush(paper);
    painter.drawEllipse(QPointF(11.0, 11.0), 7.0, 7.0);
    painter.setPen(Qt::NoPen);
    painter.setBrush(outline);
    painter.drawEllipse(QPointF(8.2, 11.0), 1.5, 1.5);
    painter.drawEllipse(QPointF(13.8, 11.0), 1.5, 1.5);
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

// The program icon: a tape cartridge with an arrow out of it. Its geometry is laid out on a 25-unit
// square and every edge is rounded to whole pixels at the size drawn, with outlines whole pixels
// wide, so that the icon stays sharp at 16 pixels as well as at 256 instead of blurring its edges.
class ProgramIcon
{
public:
    explicit ProgramIcon(int pixels)
        : pixels(pixels), unit(pixels / 25.0), line(std::max(1.0, std::round(pixels / 40.0)))
    {}

    void draw(QPainter &painter) const
    {
        drawCartridge(painter);
        drawReels(painter);
        drawArrow(painter);
    }

private:
    const QColor cartridge{60, 70, 90};
    const QColor label{230, 230, 235};
    const QColor tape{90, 60, 40};

    int pixels;
    double unit;
    double line;

    double at(double units) const { return std::round(units * unit); }
    // A box symmetric about the icon's vertical middle, so that both sides round alike.
    QRectF centred(double halfWidth, double top, double bottom) const
    {
        const double half = at(halfWidth);
        return QRectF(QPointF(pixels / 2.0 - half, at(top)), QPointF(pixels / 2.0 + half, at(bottom)));
    }
    bool small() const { return pixels < 32; }

    // A shape in the outline colour with the same shape inset by one line in the fill colour.
    void outlined(QPainter &painter, const QRectF &box, double radius, const QColor &fill) const
    {
        painter.setPen(Qt::NoPen);
        painter.setBrush(outline);
        painter.drawRoundedRect(box, radius, radius);
        painter.setBrush(fill);
        const double inner = std::max(0.0, radius - line);
        painter.drawRoundedRect(box.adjusted(line, line, -line, -line), inner, inner);
    }

    void drawCartridge(QPainter &painter) const
    {
        outlined(painter, centred(12.0, 4.0, 19.5), std::max(1.0, at(2.0)), cartridge);
        outlined(painter, centred(8.5, 7.0, 14.0), 0.0, label);
    }

    // Two reels on the label joined by the tape; below 32 pixels the reels are square blocks and
    // the tape is left out, as round shapes of two or three pixels only smear.
    void drawReels(QPainter &painter) const
    {
        const double reelHalf = std::max(1.0, at(1.5));
        const double reelTop = std::round((at(7.0) + at(14.0)) / 2.0 - reelHalf);
        const double offset = at(4.0);
        painter.setPen(Qt::NoPen);
        painter.setBrush(tape);
        for (const double x : {pixels / 2.0 - offset, pixels / 2.0 + offset}) {
            const QRectF reel(x - reelHalf, reelTop, 2 * reelHalf, 2 * reelHalf);
            if (small())
                painter.drawRect(reel);
            else
                painter.drawEllipse(reel);
        }
        if (!small())
            painter.fillRect(QRectF(pixels / 2.0 - offset, reelTop + 2 * reelHalf - line, 2 * offset, line), tape);
    }

    // The arrow points down out of the cartridge: a shaft and a head with 45-degree sides, ringed
    // in white so that it stands out from the cartridge behind it.
    void drawArrow(QPainter &painter) const
    {
        const double middle = pixels / 2.0;
        const double shaftHalf = std::max(1.0, at(2.0));
        const double headHalf = std::max(shaftHalf + 2.0, at(5.0));
        // The white ring's mitred point reaches about one and a half lines beyond the tip.
        const double tip = pixels - 2 * line;
        const double headTop = tip - headHalf;
        const double shaftTop = at(15.0);
        const QPolygonF arrow({{middle, tip},
                               {middle - headHalf, headTop},
                               {middle - shaftHalf, headTop},
                               {middle - shaftHalf, shaftTop},
                               {middle + shaftHalf, shaftTop},
                               {middle + shaftHalf, headTop},
                               {middle + headHalf, headTop}});
        painter.setPen(QPen(Qt::white, 2 * line, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
        painter.setBrush(Qt::white);
        painter.drawPolygon(arrow);
        painter.setPen(Qt::NoPen);
        painter.setBrush(markGreen);
        painter.drawPolygon(arrow);
    }
};

QImage blankImage(int pixels)
{
    QImage image(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    return image;
}

bool paint(const QString &file, int pixels, double unitsAcross, const Drawing &drawing)
{
    QImage image = blankImage(pixels);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.scale(pixels / unitsAcross, pixels / unitsAcross);
    drawing(painter);
    painter.end();
    return image.save(file, "PNG");
}

bool paintProgramIcon(const QString &file, int pixels)
{
    QImage image = blankImage(pixels);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    ProgramIcon(pixels).draw(painter);
    painter.end();
    return image.save(file, "PNG");
}

// The program icon at each size a desktop asks for, in the layout of an icon theme:
// hicolor/NxN/apps/kobrant.png.
bool paintDesktopIcons(const QDir &folder, const QStringList &sizes)
{
    bool saved = true;
    for (const QString &text : sizes) {
        bool isNumber = false;
        const int pixels = text.toInt(&isNumber);
        if (!isNumber || pixels < 16 || pixels > 1024) {
            std::fprintf(stderr, "IconPainter: %s is not an icon size\n", qPrintable(text));
            return false;
        }
        const QString theme = QStringLiteral("hicolor/%1x%1/apps").arg(pixels);
        saved = folder.mkpath(theme) && paintProgramIcon(folder.filePath(theme + "/kobrant.png"), pixels) && saved;
    }
    return saved;
}

} // namespace

int main(int argc, char *argv[])
{
    QGuiApplication application(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: IconPainter OUTPUT_FOLDER [DESKTOP_ICON_SIZE...]\n");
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
    // The other kinds of files from 7 on, each kind unmarked and then marked.
    const Drawing kinds[] = {drawSymbolicLink,    drawHardLink,    drawNamedPipe,
                             drawCharacterDevice, drawBlockDevice, drawSocket};
    bool saved = true;
    const auto paintRecordIcon = [&folder, &saved](int id, const Drawing &drawing) {
        saved = paint(folder.filePath(QStringLiteral("%1.png").arg(id)), 25, 25, drawing) && saved;
        saved = paint(folder.filePath(QStringLiteral("%1@2x.png").arg(id)), 50, 25, drawing) && saved;
    };
    for (const auto &icon : recordIcons)
        paintRecordIcon(icon.id, icon.drawing);
    int id = 7;
    for (const Drawing &kind : kinds) {
        paintRecordIcon(id++, kind);
        paintRecordIcon(id++, [&kind](QPainter &p) {
            kind(p);
            drawCheckBadge(p);
        });
    }
    saved = paintDesktopIcons(folder, application.arguments().mid(2)) && saved;
    if (!saved)
        std::fprintf(stderr, "IconPainter: cannot write the icons into %s\n", argv[1]);
    return saved ? 0 : 1;
}
