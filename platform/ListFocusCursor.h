#pragma once

#include <QObject>

class QAbstractItemView;

// When the keyboard brings the focus into a list, its cursor is on a row that shows, and that row
// is selected: the first arrow key then moves from the row the user sees, not from one scrolled
// away or never drawn as current. A click sets the cursor itself and is left alone. Lives as long
// as the view, its parent.
class ListFocusCursor : public QObject
{
    Q_OBJECT

public:
    explicit ListFocusCursor(QAbstractItemView *view);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void placeCursor();

    QAbstractItemView *view;
};
