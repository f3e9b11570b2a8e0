#include "platform/IListBox.h"

#include "platform/IListBoxModel.h"
#include "platform/UiThread.h"

#include <QListView>

IListBox::IListBox(QListView *view) : listView(view), model(nullptr)
{
    runOnUiThread([this] {
        model = new IListBoxModel(listView);
        // Uniform sizes let the view lay out a million rows without measuring each one.
        listView->setUniformItemSizes(true);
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
