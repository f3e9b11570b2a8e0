#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include <algorithm>

// The longest gap between two turns of the event loop while the meter lives: how long the
// user-interface thread was busy at a time.
class StallMeter
{
public:
    StallMeter()
    {
        QObject::connect(&tick, &QTimer::timeout, [this] {
            const qint64 now = clock.nsecsElapsed();
            longest = std::max(longest, now - last);
            last = now;
        });
        clock.start();
        tick.start(1);
    }
    double longestMilliseconds() const { return static_cast<double>(longest) / 1e6; }

private:
    QTimer tick;
    QElapsedTimer clock;
    qint64 last = 0;
    qint64 longest = 0;
};
