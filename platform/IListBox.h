#pragma once

#include "platform/IListBoxMenu.h"
#include "platform/LineMark.h"
#include "platform/TextLines.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <string>

class IListBoxModel;
class ListPlaceholder;
class QListView;

// A list box: a list view over a model of its own that holds a million lines and stays
// responsive. It follows its newest line unless the user has scrolled up, and its context menu
// copies, selects and saves the lines. Callable from any thread; the wrapper must not outlive its
// view.
class IListBox
{
public:
    explicit IListBox(QListView *view);

    void addAsLast(const QString &line);
    // Adds the lines as one batch: the view learns of them once.
    void addAsLast(const QStringList &lines);
    // The same for lines of UTF-8 text, which are taken over without a copy.
    void addAsLast(TextLines lines);
    // Adds `count` lines whose text `maker` makes each time the list needs it, from index 0 on
    // for the first made line: a list of a million long lines keeps none of their text.
    void addMadeLines(std::size_t count, const std::function<std::string(std::size_t index)> &maker);
    void removeAll();
    int count() const;
    // The text of item `index`; empty when there is no such item.
    QString itemText(int index) const;
    // A text that the view shows in its middle while it holds no lines; an empty one shows none.
    void setPlaceholderText(const QString &text);

    // Lines that `marker` marks are drawn so that they stand out, and described as it says.
    void setLineMarker(LineMarker marker);
    // What Save As asks for the file with; a file dialog unless set.
    void setSaveAsChooser(IListBoxMenu::FileChooser chooser);

private:
    QListView *listView;
    IListBoxModel *model;
    IListBoxMenu *menu;
    ListPlaceholder *placeholder = nullptr;
};
