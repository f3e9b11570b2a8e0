/*
 * Watches a view for focus that arrives other than by the mouse, and then sees to it that a row is
 * current and selected, preferably one that shows.
 */
#include "platform/ListFocusCursor.h"

#include <QAbstractItemView>
#include <QFocusEvent>
#include <QItemSelectionModel>

ListFocusCursor::ListFocusCursor(QAbstractItemView *view) : QObject(view), view(view)
{
    view->installEventFilter(this);
}

bool ListFocusCursor::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == view && event->type() == QEvent::FocusIn &&
        static_cast<QFocusEvent *>(event)->reason() != Qt::MouseFocusReason)
        placeCursor();
    // The event goes on to the view, which still handles it as usual.
    return false;
}

void ListFocusCursor::placeCursor()
{
    const QAbstractItemModel *model = view->model();
    QItemSelectionModel *selection = view->selectionModel();
    if (model == nullptr || selection == nullptr || model->rowCount() == 0)
        return;
    const QModelIndex current = view->currentIndex();
    const bool shows = current.isValid() && view->viewport()->rect().intersects(view->visualRect(current));
    if (shows && selection->isSelected(current))
        return;
    const QModelIndex topShown = view->indexAt(QPoint(1, 1));
    // A current row that shows but is not selected is kept. Otherwise the top row shown is taken,
    // or the first row when no item lies at that point. With rows 40 to 60 showing and row 5
    // current, row 40 is placed.
    const QModelIndex placed = shows ? current : topShown.isValid() ? topShown : model->index(0, 0);
    selection->setCurrentIndex(placed, QItemSelectionModel::ClearAndSelect);
}
