#pragma once

#include <QAbstractItemView>

// What an item view does with its layout, reached from outside: putting it off until the event
// loop, having one that was put off done now, and calling one that was put off off. The view does
// not make the first two public.
class ViewLayout : public QAbstractItemView
{
public:
    static void postpone(QAbstractItemView *view)
    {
        void (QAbstractItemView::*schedule)() = &ViewLayout::scheduleDelayedItemsLayout;
        (view->*schedule)();
    }
    static void runPostponed(QAbstractItemView *view)
    {
        void (QAbstractItemView::*execute)() = &ViewLayout::executeDelayedItemsLayout;
        (view->*execute)();
    }
    // The view keeps the rows it laid out last and is drawn anew. Right only when nothing that
    // the view has laid out changed meanwhile but the data of its rows.
    static void callOffPostponed(QAbstractItemView *view) { view->QAbstractItemView::doItemsLayout(); }
};
