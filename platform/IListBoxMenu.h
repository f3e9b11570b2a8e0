#pragma once

#include <QObject>
#include <QString>

#include <functional>
#include <optional>

class IListBoxModel;
class QListView;
class QWidget;

// The context menu of a list box, its entries also on the keys of the list: Copy (Ctrl+C) puts the
// selected lines on the clipboard, Select All (Ctrl+A) selects every line, Save As writes every
// line to a text file the user chooses. Lives as long as the view, its parent.
class IListBoxMenu : public QObject
{
    Q_OBJECT

public:
    // Asks the user for the file to save into; nothing when the user cancelled.
    using FileChooser = std::function<std::optional<QString>(QWidget *owner)>;

    IListBoxMenu(QListView *view, const IListBoxModel *model);

    void copy() const;
    void selectAll() const;
    // Writes the lines as UTF-8 text, each ending in LF, through a temporary file that replaces the
    // chosen one only when everything is written; a failure is told in a message box.
    void saveAs() const;

    FileChooser fileChooser;

private:
    bool writeLines(const QString &path, QString &error) const;

    QListView *view;
    const IListBoxModel *model;
};
