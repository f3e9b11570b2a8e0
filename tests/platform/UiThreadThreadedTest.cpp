#include "platform/UiThread.h"

#include "platform/system/IThread.h"
#include "tests/support/TestApplication.h"

#include <QTimer>

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <string>

namespace {

TEST(UiThreadThreadedTest, AnOperationThatThrowsHandsItsExceptionToTheCaller)
{
    ensureTestApplication();
    std::string caught;
    bool servedAfterwards = false;
    runOffUiThread([&] {
        try {
            runOnUiThread([] { throw std::runtime_error("refused"); });
        } catch (const std::runtime_error &error) {
            caught = error.what();
        }
        runOnUiThread([&] { servedAfterwards = true; });
    });
    EXPECT_EQ(caught, "refused");
    EXPECT_TRUE(servedAfterwards) << "the event loop goes on serving calls";
}

// A loader that calls controls until it is stopped, and once more after the stop request, as a
// cancelled load puts the catalogue before back: the user-interface thread stops it without a
// deadlock, serving those calls and nothing else of its event loop.
TEST(UiThreadThreadedTest, AStopOnTheUiThreadServesTheCallsOfTheThreadItWaitsFor)
{
    ensureTestApplication();
    IThread thread;
    int served = 0;
    bool lastCallServed = false;
    bool otherEventRanMeanwhile = false;
    bool otherEventRan = false;
    const SystemResult<void> launched = thread.start([&](const IThread::StopSignal &stop) {
        while (!stop.isRequested())
            runOnUiThread([&served] { ++served; });
        runOnUiThread([&] {
            lastCallServed = true;
            otherEventRanMeanwhile = otherEventRan;
        });
    });
    ASSERT_EQ(launched.error, 0);
    pumpEventsUntil([&served] { return served > 0; });
    QTimer::singleShot(0, [&otherEventRan] { otherEventRan = true; });
    stopServingUiCalls(thread);
    EXPECT_FALSE(thread.isRunning());
    EXPECT_TRUE(lastCallServed);
    EXPECT_FALSE(otherEventRanMeanwhile);
    pumpEventsUntil([&otherEventRan] { return otherEventRan; });
}

} // namespace
