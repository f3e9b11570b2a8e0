#pragma once

#include "bench/support/StallMeter.h"

#include <QCoreApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QWidget>

#include <algorithm>
#include <functional>

// What a user waits for after one action: from the moment the input is posted to the event loop
// until the user-interface thread has done everything the action started (the change itself, the
// layout and the painting after it), and the longest time meanwhile that the window could not
// have answered.
struct UserActionFigures
{
    double seconds = 0;
    double longestStallMilliseconds = 0;
    bool finished = false; // false: `done` did not hold within the limit
};

// Posts `input` (a key press, a click: what the user's hand does) to the event loop, serves the
// loop until `done` holds, and then until the thread has stayed idle for `settleSeconds`: the
// action's time ends with the last busy stretch that follows on from it (StallMeter). `done` is asked at every turn of
// the loop and must cost nothing that grows with the data.
inline UserActionFigures timeUserAction(const std::function<void()> &input, const std::function<bool()> &done,
                                        double limitSeconds = 600, double settleSeconds = 0.25)
{
    StallMeter meter;
    bool inputHandled = false;
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [&input, &inputHandled] {
            input();
            inputHandled = true;
        },
        Qt::QueuedConnection);
    const auto limit = static_cast<qint64>(limitSeconds * 1e9);
    const auto settle = static_cast<qint64>(settleSeconds * 1e9);
    bool isDone = false;
    UserActionFigures figures;
    while (meter.elapsed() < limit) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        if (!isDone && inputHandled && done()) {
            isDone = true;
            meter.noteWork(meter.elapsed());
        }
        if (isDone && meter.elapsed() - meter.workEnded() >= settle) {
            figures.finished = true;
            break;
        }
    }
    const qint64 end = figures.finished ? meter.workEnded() : meter.elapsed();
    figures.seconds = static_cast<double>(end) / 1e9;
    figures.longestStallMilliseconds = meter.longestMilliseconds();
    return figures;
}

// A key press and its release on `widget`, as the keyboard delivers them.
inline void pressKey(QWidget *widget, int key)
{
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &release);
}
