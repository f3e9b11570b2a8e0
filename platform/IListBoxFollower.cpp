#include "platform/IListBoxFollower.h"

#include <QListView>
#include <QScrollBar>

IListBoxFollower::IListBoxFollower(QListView *view) : QObject(view), scrollBar(view->verticalScrollBar())
{
    // The value changes when the user scrolls, and when a shorter list moves it to the new end:
    // either way the view follows exactly when it is at the bottom afterwards.
    connect(scrollBar, &QScrollBar::valueChanged, this,
            [this](int value) { following = value >= scrollBar->maximum(); });
    connect(scrollBar, &QScrollBar::rangeChanged, this, [this](int, int maximum) { rangeChanged(maximum); });
}

void IListBoxFollower::rangeChanged(int maximum)
{
    // A list that fits the view, as an emptied one does, is at its bottom even where the value
    // stays as it was.
    following = following || scrollBar->value() >= maximum;
    if (following)
        scrollBar->setValue(maximum);
}
