#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include <algorithm>

// The longest gap between two turns of the event loop while the meter lives: how long the
// user-interface thread was busy at a time. A timer fires every millisecond and keeps two numbers,
// so the meter costs the same whatever the thread is busy with.
class StallMeter
{
public:
    // A gap at least this long counts as work of the thread's, not as its waiting for the next tick.
    static constexpr qint64 busyGapNanoseconds = 4'000'000;

    StallMeter()
    {
        QObject::connect(&tick, &QTimer::timeout, [this] {
            const qint64 now = clock.nsecsElapsed();
            longest = std::max(longest, now - last);
            if (now - last >= busyGapNanoseconds)
                lastBusyEnd = now;
            last = now;
        });
        clock.start();
        tick.setTimerType(Qt::PreciseTimer);
        tick.start(1);
    }
    double longestMilliseconds() const { return static_cast<double>(longest) / 1e6; }
    // Nanoseconds since the meter started.
    qint64 elapsed() const { return clock.nsecsElapsed(); }
    // When the last busy stretch of the thread ended, in nanoseconds since the meter started.
    qint64 lastBusyEnded() const { return lastBusyEnd; }

private:
    QTimer tick;
    QElapsedTimer clock;
    qint64 last = 0;
    qint64 longest = 0;
    qint64 lastBusyEnd = 0;
};
