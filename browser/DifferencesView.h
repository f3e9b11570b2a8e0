#pragma once

#include "platform/ICheckBox.h"
#include "platform/IListBox.h"

#include <QObject>

class ICnrCtl;
class IFrameWindow;
class QListView;

// The browser's view of the last compare's differences: the "Show only differences" check box,
// which puts the list of the entries found different or missing, with their full paths and the
// archiver's words, in the place of the tree. It follows the table of differences: the tree is
// drawn again as differences arrive, and when the table is cleared the check box goes off and
// is disabled until the next compare finds something.
class DifferencesView : public QObject
{
    Q_OBJECT

public:
    DifferencesView(IFrameWindow &browser, ICnrCtl &container);

    ICheckBox onlyDifferences;
    IListBox differences;

private:
    void tableChanged();
    void showOnlyDifferences(bool shown);
    void fillList();
    // Enter or a double click on a difference: the tree in place of the list, open down to the
    // entry, with the cursor on it.
    void showInTree(int row);

    QListView *differencesView;
    ICnrCtl &container;
};
