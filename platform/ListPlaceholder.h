#pragma once

#include <QLabel>

class QAbstractItemView;

// A text in the middle of an item view that shows while the view's model has no rows, such as
// what to do first; an empty text shows nothing. It takes no mouse input, so the view's own menus
// and clicks work through it.
class ListPlaceholder : public QLabel
{
    Q_OBJECT

public:
    ListPlaceholder(QAbstractItemView *view, const QString &text);
    void setHint(const QString &text);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void followRowCount();

    QAbstractItemView *view;
};
