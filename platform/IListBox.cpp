#include "platform/IListBox.h"

#include "platform/IListBoxFollower.h"
#include "platform/IListBoxModel.h"
#include "platform/IResourceLibrary.h"
#include "platform/ListFocusCursor.h"
#include "platform/ListPlaceholder.h"
#include "platform/UiThread.h"

#include <QListView>
#include <QPalette>

namespace {

constexpr int outputString = 567;

// Rows laid out in one turn of the event loop: a few milliseconds' work.
constexpr int layoutBatchRows = 20000;

// The colours of marked lines, readable on the view's background whether it is light or dark.
bool darkBackground(const QListView *view)
{
    return view->palette().color(QPalette::Base).lightness() < 128;
}

QColor errorColour(const QListView *view)
{
    return darkBackground(view) ? QColor(0xff, 0x7b, 0x72) : QColor(0xc0, 0x1c, 0x28);
}

QColor warningColour(const QListView *view)
{
    return darkBackground(view) ? QColor(0xe3, 0xb3, 0x41) : QColor(0x9a, 0x67, 0x00);
}

} // namespace

IListBox::IListBox(QListView *view) : listView(view), model(nullptr), menu(nullptr)
{
    runOnUiThread([this] {
        model = new IListBoxModel(listView);
        // Uniform sizes let the view lay out a million rows without measuring each one. It still
        // lays out every row again whenever rows are added, which at a million rows keeps the
        // window from answering for over 50 ms each time: batched, that work is spread over the
        // turns of the event loop.
        listView->setUniformItemSizes(true);
        listView->setLayoutMode(QListView::Batched);
        listView->setBatchSize(layoutBatchRows);
        listView->setModel(model);
        listView->setSelectionMode(QAbstractItemView::ExtendedSelection);
        // The end of a deep path, the file's name, is what matters most in a line.
        listView->setTextElideMode(Qt::ElideMiddle);
        new IListBoxFollower(listView);
        new ListFocusCursor(listView);
        menu = new IListBoxMenu(listView, model);
        if (listView->accessibleName().isEmpty())
            listView->setAccessibleName(IResourceLibrary::loadString(outputString));
    });
}

void IListBox::addAsLast(const QString &line)
{
    addAsLast(QStringList{line});
}

void IListBox::addAsLast(const QStringList &lines)
{
    TextLines converted;
    for (const QString &line : lines) {
        const QByteArray utf8 = line.toUtf8();
        converted.add(std::string_view(utf8.constData(), static_cast<std::size_t>(utf8.size())));
    }
    addAsLast(std::move(converted));
}

void IListBox::addAsLast(TextLines lines)
{
    runOnUiThread([this, &lines] { model->append(std::move(lines)); });
}

void IListBox::addMadeLines(std::size_t count, const std::function<std::string(std::size_t index)> &maker)
{
    runOnUiThread([this, count, &maker] { model->appendMade(count, maker); });
}

void IListBox::removeAll()
{
    runOnUiThread([this] { model->clear(); });
}

int IListBox::count() const
{
    int rows = 0;
    runOnUiThread([this, &rows] { rows = model->rowCount(); });
    return rows;
}

QString IListBox::itemText(int index) const
{
    QString text;
    runOnUiThread([this, index, &text] { text = model->line(index); });
    return text;
}

void IListBox::setLineMarker(LineMarker marker)
{
    runOnUiThread(
        [this, &marker] { model->setLineMarker(std::move(marker), warningColour(listView), errorColour(listView)); });
}

void IListBox::setSaveAsChooser(IListBoxMenu::FileChooser chooser)
{
    runOnUiThread([this, &chooser] { menu->fileChooser = std::move(chooser); });
}

void IListBox::setPlaceholderText(const QString &text)
{
    runOnUiThread([this, &text] {
        if (placeholder == nullptr)
            placeholder = new ListPlaceholder(listView, text);
        else
            placeholder->setHint(text);
    });
}
