/*
 * Lays a label over a view's viewport and shows it only while the model has no rows and the text
 * is not empty. The event filter follows the viewport's size, and the model's signals lead to
 * followRowCount().
 */
#include "platform/ListPlaceholder.h"

#include <QAbstractItemModel>
#include <QAbstractItemView>
#include <QApplication>
#include <QEvent>

ListPlaceholder::ListPlaceholder(QAbstractItemView *view, const QString &text)
    : QLabel(text, view->viewport()), view(view)
{
    setObjectName(QStringLiteral("placeholder"));
    setAlignment(Qt::AlignCenter);
    setWordWrap(true);
    // The view's own font may be one for its items, a fixed-pitch one say: the text is a hint.
    setFont(QApplication::font());
    setForegroundRole(QPalette::PlaceholderText);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setGeometry(view->viewport()->rect());
    // No layout manages the label, so it has to follow each resize of the viewport by itself.
    view->viewport()->installEventFilter(this);
    // The view must have its model by now: the connections are made to this one, and a model set
    // later would not be followed.
    QAbstractItemModel *model = view->model();
    connect(model, &QAbstractItemModel::rowsInserted, this, &ListPlaceholder::followRowCount);
    connect(model, &QAbstractItemModel::rowsRemoved, this, &ListPlaceholder::followRowCount);
    connect(model, &QAbstractItemModel::modelReset, this, &ListPlaceholder::followRowCount);
    // Also gives the label its accessible name and first visibility, as no row signal has come
    // yet.
    setHint(text);
}

void ListPlaceholder::setHint(const QString &text)
{
    setText(text);
    setAccessibleName(text);
    followRowCount();
}

bool ListPlaceholder::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == view->viewport() && event->type() == QEvent::Resize)
        setGeometry(view->viewport()->rect());
    return false;
}

void ListPlaceholder::followRowCount()
{
    setVisible(view->model()->rowCount() == 0 && !text().isEmpty());
}
