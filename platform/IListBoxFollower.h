#pragma once

#include <QObject>

class QListView;
class QScrollBar;

// Keeps a list view at its newest line while the view is at its bottom: new lines that lengthen
// the list scroll it on. Once the user has scrolled up the view stays where it is, and scrolling
// back to the bottom follows again. Lives as long as the view, its parent.
class IListBoxFollower : public QObject
{
    Q_OBJECT

public:
    explicit IListBoxFollower(QListView *view);

private:
    void rangeChanged(int maximum);

    QScrollBar *scrollBar;
    bool following = true;
};
