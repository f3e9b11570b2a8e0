#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include <algorithm>

// The longest gap between two turns of the event loop while the meter lives: how long the
// user-interface thread was busy at a time. A timer fires every millisecond and keeps a few numbers,
// so the meter costs the same whatever the thread is busy with.
//
// It also follows one stretch of work: from a moment noted by noteWork(), every busy gap that begins
// within chainNanoseconds of the work before belongs to it, so that the layout and the painting
// after a change count, and a gap long after it (another process took the processor) does not.
class StallMeter
{
public:
    // A gap at least this long counts as work of the thread's, not as its waiting for the next tick.
    static constexpr qint64 busyGapNanoseconds = 4'000'000;
    static constexpr qint64 chainNanoseconds = 50'000'000;

    StallMeter()
    {
        QObject::connect(&tick, &QTimer::timeout, [this] {
            const qint64 now = clock.nsecsElapsed();
            longest = std::max(longest, now - last);
            if (now - last >= busyGapNanoseconds && last <= workEnd + chainNanoseconds)
                workEnd = now;
            last = now;
        });
        clock.start();
        tick.setTimerType(Qt::PreciseTimer);
        tick.start(1);
    }
    double longestMilliseconds() const { return static_cast<double>(longest) / 1e6; }
    // Nanoseconds since the meter started.
    qint64 elapsed() const { return clock.nsecsElapsed(); }
    // The work followed went on until `moment` (nanoseconds since the meter started) at least.
    void noteWork(qint64 moment) { workEnd = std::max(workEnd, moment); }
    // When the work followed ended, in nanoseconds since the meter started; it starts with the meter.
    qint64 workEnded() const { return workEnd; }

private:
    QTimer tick;
    QElapsedTimer clock;
    qint64 last = 0;
    qint64 longest = 0;
    qint64 workEnd = 0;
};
