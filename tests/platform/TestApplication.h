#pragma once

#include <QApplication>
#include <QTimer>

#include <atomic>
#include <functional>
#include <thread>

// The application that widgets need, made once per test program on its main thread, which
// thereby becomes the user-interface thread.
inline QApplication &testApplication()
{
    static int argc = 1;
    static char name[] = "kobrant_tests";
    static char *argv[] = {name, nullptr};
    static QApplication application(argc, argv);
    return application;
}

// Serves control calls of other threads until `done` holds.
inline void pumpEventsUntil(const std::function<bool()> &done)
{
    // The timer wakes the loop now and then to look at `done` again.
    QTimer tick;
    tick.start(5);
    while (!done())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

// Runs `work` on a thread of its own, as the job's threads run, while the user-interface thread
// goes on serving control calls; returns when `work` has ended.
inline void runOffUiThread(const std::function<void()> &work)
{
    std::atomic<bool> finished{false};
    std::thread worker([&] {
        work();
        finished.store(true);
    });
    pumpEventsUntil([&] { return finished.load(); });
    worker.join();
}
