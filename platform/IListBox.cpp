#include "platform/IListBox.h"

#include "platform/IListBoxModel.h"
#include "platform/ListPlaceholder.h"
#include "platform/UiThread.h"

#include <QListView>

namespace {

// Rows laid out in one turn of the event loop: a few milliseconds' work.
constexpr int layoutBatchRows = 20000;

} // namespace

IListBox::IListBox(QListView *view) : listView(view), model(nullptr)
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
        if (listView->accessibleName().isEmpty())
            listView->setAccessibleName(QStringLiteral("Output"));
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

void IListBox::setPlaceholderText(const QString &text)
{
    runOnUiThread([this, &text] { new ListPlaceholder(listView, text); });
}
