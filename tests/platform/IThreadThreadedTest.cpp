/*
 * Runs functions on an IThread and checks how they start, wait, stop and restart, including calls
 * that race from several threads. A function gets a StopSignal through which it waits or sees a
 * stop request; the owner's stop() asks for the end and waits for it. The tests lean on that wait:
 * they read what the function wrote after stop() has returned. Where order matters before that,
 * atomic flags are polled to hold one side back until the other has reached a given point.
 */
#include "platform/system/IThread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <thread>
#include <unistd.h>

namespace {

// A pipe whose ends are closed with the test.
struct TestPipe
{
    // A constructor cannot use gtest's fatal assertions, which return from the function they stand
    // in, so a failure is recorded and the test goes on.
    TestPipe() { EXPECT_EQ(pipe2(ends, O_CLOEXEC), 0); }
    ~TestPipe()
    {
        closeWriteEnd();
        close(ends[0]);
    }
    // May be called more than once. Marking the end as closed keeps the destructor from closing
    // the same number again, which by then could belong to another file.
    void closeWriteEnd()
    {
        if (ends[1] >= 0)
            close(ends[1]);
        ends[1] = -1;
    }
    int ends[2] = {-1, -1};
};

using Wake = IThread::StopSignal::Wake;

TEST(IThreadThreadedTest, RunsTheFunctionOnItsOwnThread)
{
    IThread thread;
    std::atomic<bool> ran{false};
    const std::thread::id caller = std::this_thread::get_id();
    // Not atomic: it is written on the function's thread and read after stop(), which has waited
    // for that thread's function to end.
    std::thread::id runner;
    const SystemResult<void> launched = thread.start([&](const IThread::StopSignal &) {
        runner = std::this_thread::get_id();
        ran.store(true);
    });
    ASSERT_EQ(launched.error, 0);
    thread.stop();
    EXPECT_TRUE(ran.load());
    EXPECT_NE(runner, caller);
    EXPECT_FALSE(thread.isRunning());
}

TEST(IThreadThreadedTest, StopEndsAWaitForAPipeThatStaysEmpty)
{
    // Declared before the thread, so the thread is destroyed first and the pipe stays open for as
    // long as the function could wait on it.
    TestPipe pipe;
    IThread thread;
    std::atomic<bool> waiting{false};
    // Starts as the value that is not expected, so the check fails if the wait never gives a
    // result.
    Wake wake = Wake::readable;
    bool requested = false;
    const SystemResult<void> launched = thread.start([&](const IThread::StopSignal &stop) {
        waiting.store(true);
        wake = stop.waitUntilReadable(pipe.ends[0]);
        requested = stop.isRequested();
    });
    ASSERT_EQ(launched.error, 0);
    // The flag is set just before the wait begins, so stop() may come shortly before the wait or
    // in the middle of it. Both must end it with Wake::stopped.
    while (!waiting.load())
        std::this_thread::yield();
    thread.stop();
    EXPECT_EQ(wake, Wake::stopped);
    EXPECT_TRUE(requested);
}

TEST(IThreadThreadedTest, AWaitEndsWhenDataArrivesOrTheWritersAreGone)
{
    for (const bool closeInstead : {false, true}) {
        TestPipe pipe;
        IThread thread;
        std::atomic<bool> woke{false};
        Wake wake = Wake::stopped;
        const SystemResult<void> launched = thread.start([&](const IThread::StopSignal &stop) {
            wake = stop.waitUntilReadable(pipe.ends[0]);
            woke.store(true);
            // Keeps the function alive until the owner stops it. The owner does so only after woke
            // is set, so the stop cannot be what ended the wait for the pipe.
            stop.waitForStop();
        });
        ASSERT_EQ(launched.error, 0);
        // A pipe without writers counts as readable, since a read would return its end at once;
        // both passes therefore expect the same wake.
        if (closeInstead)
            pipe.closeWriteEnd();
        else
            ASSERT_EQ(write(pipe.ends[1], "x", 1), 1);
        while (!woke.load())
            std::this_thread::yield();
        thread.stop();
        EXPECT_EQ(wake, Wake::readable) << (closeInstead ? "writer closed" : "data written");
    }
}

TEST(IThreadThreadedTest, StartsAgainOnlyOnceThePreviousFunctionHasEnded)
{
    IThread thread;
    ASSERT_EQ(thread.start([](const IThread::StopSignal &stop) { stop.waitForStop(); }).error, 0);
    EXPECT_TRUE(thread.isRunning());
    // The first function waits for a stop that has not been asked for, so it is certain to be
    // running still and the second start has to be refused.
    EXPECT_EQ(thread.start([](const IThread::StopSignal &) {}).error, EBUSY);
    thread.stop();

    std::atomic<int> second{0};
    // Stores 1 for a fresh signal and 2 for one that still carries the earlier request; 0 would
    // mean that the function did not run.
    ASSERT_EQ(thread.start([&](const IThread::StopSignal &stop) { second.store(stop.isRequested() ? 2 : 1); }).error,
              0);
    // The end is awaited without stop(), because a stop request made now could be seen by the
    // function and turn its 1 into a 2.
    while (thread.isRunning())
        std::this_thread::yield();
    thread.stop();
    EXPECT_EQ(second.load(), 1) << "a new run starts without the old stop request";
}

TEST(IThreadThreadedTest, AFunctionThatEndedByItselfCanBeFollowedAtOnce)
{
    IThread thread;
    ASSERT_EQ(thread.start([](const IThread::StopSignal &) {}).error, 0);
    // There is no stop() between the two runs, so start() has to accept a thread whose function
    // ended by itself.
    while (thread.isRunning())
        std::this_thread::yield();
    std::atomic<bool> ran{false};
    EXPECT_EQ(thread.start([&](const IThread::StopSignal &) { ran.store(true); }).error, 0);
    thread.stop();
    EXPECT_TRUE(ran.load());
}

TEST(IThreadThreadedTest, DestroyingTheThreadStopsItsFunction)
{
    // Outlives the inner scope, so it can be read after the destructor has run; it is true then
    // only if the destructor waited for the function.
    std::atomic<bool> ended{false};
    {
        IThread thread;
        const SystemResult<void> launched = thread.start([&](const IThread::StopSignal &stop) {
            stop.waitForStop();
            ended.store(true);
        });
        ASSERT_EQ(launched.error, 0);
    }
    EXPECT_TRUE(ended.load());
}

TEST(IThreadThreadedTest, StoppingAThreadThatNeverStartedDoesNothing)
{
    IThread thread;
    thread.stop();
    EXPECT_FALSE(thread.isRunning());
}

TEST(IThreadThreadedTest, AFunctionMayAskForItsOwnStop)
{
    IThread thread;
    std::atomic<bool> requested{false};
    const SystemResult<void> launched = thread.start([&](const IThread::StopSignal &stop) {
        // Called on the function's own thread, stop() cannot wait for the function to end, as that
        // would be waiting for itself. It has to leave the request and return.
        thread.stop();
        requested.store(stop.isRequested());
    });
    ASSERT_EQ(launched.error, 0);
    while (thread.isRunning())
        std::this_thread::yield();
    thread.stop();
    EXPECT_TRUE(requested.load());
}

// Stop pressed while the job ends: the owner's stop() and the function's own stop() meet. Many
// rounds, so that each order of the two comes up.
TEST(IThreadThreadedTest, TheOwnerAndTheFunctionMayStopTheThreadAtTheSameTime)
{
    for (int round = 0; round < 1000; ++round) {
        IThread thread;
        std::atomic<bool> ending{false};
        const SystemResult<void> launched = thread.start([&](const IThread::StopSignal &) {
            ending.store(true);
            thread.stop();
        });
        ASSERT_EQ(launched.error, 0);
        // Holds the owner back until the function is about to call stop(), so that the two calls
        // fall close together.
        while (!ending.load())
            std::this_thread::yield();
        thread.stop();
        ASSERT_FALSE(thread.isRunning()) << "round " << round;
    }
}

TEST(IThreadThreadedTest, TwoThreadsStoppingAtOnceBothWaitForTheEnd)
{
    for (int round = 0; round < 200; ++round) {
        IThread thread;
        std::atomic<bool> ended{false};
        const SystemResult<void> launched = thread.start([&](const IThread::StopSignal &stop) {
            stop.waitForStop();
            ended.store(true);
        });
        ASSERT_EQ(launched.error, 0);
        std::atomic<int> returnedEarly{0};
        // Counts a stop() that came back before the function had ended. Whichever caller comes
        // second must wait just as the first does, so the count stays 0.
        const auto stopper = [&] {
            thread.stop();
            if (!ended.load())
                ++returnedEarly;
        };
        std::thread first(stopper);
        std::thread second(stopper);
        first.join();
        second.join();
        ASSERT_EQ(returnedEarly.load(), 0) << "round " << round;
    }
}

TEST(IThreadThreadedTest, StartAndStopMayRaceFromDifferentThreads)
{
    IThread thread;
    std::atomic<int> started{0};
    std::atomic<int> ended{0};
    // Starts that meet a running function fail and are not counted. A function can end before its
    // start is counted, so the two counters are compared only after both threads have been joined.
    std::thread starter([&] {
        for (int attempt = 0; attempt < 500; ++attempt) {
            if (thread
                    .start([&](const IThread::StopSignal &stop) {
                        stop.waitForStop();
                        ++ended;
                    })
                    .error == 0)
                ++started;
        }
    });
    std::thread stopper([&] {
        for (int attempt = 0; attempt < 500; ++attempt)
            thread.stop();
    });
    starter.join();
    stopper.join();
    // The last successful start may come after the stopper's last round, which leaves a function
    // waiting; this call ends it so that the counts can match.
    thread.stop();
    EXPECT_FALSE(thread.isRunning());
    EXPECT_GT(started.load(), 0);
    EXPECT_EQ(ended.load(), started.load());
}

// A restart while the function before still runs stops it first, with the stop given or with
// stop(), and then starts the new one.
TEST(IThreadThreadedTest, ARestartStopsTheFunctionBeforeAndStartsTheNewOne)
{
    // Static, so that the lambda below can use it without a capture: only a lambda that captures
    // nothing converts to the plain function pointer that restart() takes.
    static std::atomic<int> givenStops{0};
    const auto givenStop = [](IThread &thread) {
        ++givenStops;
        thread.stop();
    };
    struct Case
    {
        const char *name;
        void (*stopBefore)(IThread &);
        int givenStopsMade;
    };
    // With nullptr restart() stops the function by itself and the counter stays 0; with givenStop
    // it has to call that exactly once.
    for (const Case &c : {Case{"own stop", nullptr, 0}, Case{"stop given", givenStop, 1}}) {
        SCOPED_TRACE(c.name);
        givenStops = 0;
        IThread thread;
        std::atomic<bool> firstEnded{false};
        const SystemResult<void> first = thread.start([&](const IThread::StopSignal &stop) {
            stop.waitForStop();
            firstEnded.store(true);
        });
        ASSERT_EQ(first.error, 0);
        std::atomic<bool> firstEndedBeforeSecond{false};
        // The new function notes, as it runs, whether the one before had ended. This would be
        // false if the two overlapped.
        const SystemResult<void> second = thread.restart(
            [&](const IThread::StopSignal &) { firstEndedBeforeSecond.store(firstEnded.load()); }, c.stopBefore);
        EXPECT_EQ(second.error, 0);
        thread.stop();
        EXPECT_TRUE(firstEndedBeforeSecond.load());
        EXPECT_EQ(givenStops.load(), c.givenStopsMade);

        // With nothing running, a restart is a start and stops nothing.
        givenStops = 0;
        std::atomic<bool> thirdRan{false};
        EXPECT_EQ(thread.restart([&](const IThread::StopSignal &) { thirdRan.store(true); }, c.stopBefore).error, 0);
        thread.stop();
        EXPECT_TRUE(thirdRan.load());
        EXPECT_EQ(givenStops.load(), 0);
    }
}

TEST(IThreadThreadedTest, AskingToStopTellsOfTheEndOnceTheFunctionHasReturned)
{
    IThread thread;
    std::atomic<bool> returned{false};
    const SystemResult<void> launched = thread.start([&](const IThread::StopSignal &stop) {
        stop.waitForStop();
        returned.store(true);
    });
    ASSERT_EQ(launched.error, 0);
    std::atomic<bool> told{false};
    std::atomic<bool> returnedWhenTold{false};
    // Starts as true, so a notice that never sets it cannot pass the check below.
    std::atomic<bool> toldOnCaller{true};
    const std::thread::id caller = std::this_thread::get_id();
    std::atomic<bool> secondTold{false};
    thread.askToStop([&] {
        // The notice runs on the function's thread, yet isRunning() must already be false there,
        // so whoever is told can rely on the end.
        returnedWhenTold.store(returned.load() && !thread.isRunning());
        toldOnCaller.store(std::this_thread::get_id() == caller);
        told.store(true);
    });
    // A second request made while the first may still be pending must not replace it: both notices
    // are awaited below.
    thread.askToStop([&secondTold] { secondTold.store(true); });
    while (!told.load() || !secondTold.load())
        std::this_thread::yield();
    thread.stop();
    EXPECT_TRUE(returnedWhenTold.load());
    EXPECT_FALSE(toldOnCaller.load()) << "told on the function's thread as it ends";

    // With no function running the notice comes at once.
    bool toldAtOnce = false;
    // A plain bool is enough here, because the notice is called on this thread before askToStop()
    // returns.
    thread.askToStop([&toldAtOnce] { toldAtOnce = true; });
    EXPECT_TRUE(toldAtOnce);
}

} // namespace
