/*
 * Checks that a raised signal reaches a handler through the event loop and that the earlier signal
 * action returns once the object is gone. Each parameterized test sets a known action, creates the
 * object in an inner scope, raises the signal and pumps events. Signal actions belong to the whole
 * process, so these tests finally put back the handler they found.
 */
#include "platform/TerminationSignals.h"

#include "tests/support/TestApplication.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <vector>

namespace {

class TerminationSignalsTest : public testing::TestWithParam<int>
{
protected:
    void SetUp() override { ensureTestApplication(); }
};

// The action a signal had before the object took it.
extern "C" void previousHandler(int) {}

// Returns the action that was in force, so the tests also use it to read what the object left
// behind.
struct sigaction setAction(int signalNumber, void (*handler)(int))
{
    struct sigaction action = {};
    action.sa_handler = handler;
    struct sigaction before = {};
    sigaction(signalNumber, &action, &before);
    return before;
}

TEST_P(TerminationSignalsTest, ASignalReachesTheHandlerOnTheUserInterfaceThreadAndTheOldActionComesBack)
{
    const int signalNumber = GetParam();
    const struct sigaction before = setAction(signalNumber, previousHandler);
    {
        // Declared before the object, so that it outlives the handler that refers to it.
        std::vector<int> seen;
        const TerminationSignals termination([&seen](int number) { seen.push_back(number); });
        ASSERT_TRUE(termination.isValid());

        // raise returns after the signal was delivered to this thread, so two signals are pending
        // for the loop and must give two calls.
        raise(signalNumber);
        raise(signalNumber);
        EXPECT_TRUE(seen.empty()) << "the handler runs from the event loop, not inside the signal";
        pumpEventsUntil([&seen] { return seen.size() == 2; });
        EXPECT_EQ(seen, (std::vector<int>{signalNumber, signalNumber}));
    }
    const struct sigaction after = setAction(signalNumber, before.sa_handler);
    EXPECT_EQ(after.sa_handler, previousHandler);
}

TEST_P(TerminationSignalsTest, ASignalTheProgramWasStartedWithIgnoredStaysIgnored)
{
    const int signalNumber = GetParam();
    const struct sigaction before = setAction(signalNumber, SIG_IGN);
    {
        std::vector<int> seen;
        const TerminationSignals termination([&seen](int number) { seen.push_back(number); });
        ASSERT_TRUE(termination.isValid());
        raise(signalNumber);
        // There is no event to wait for, so the loop runs for 50 ms to give a wrong call time to
        // show up.
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(50);
        pumpEventsUntil([until] { return std::chrono::steady_clock::now() > until; });
        EXPECT_TRUE(seen.empty());
        // Asked while the object still exists: it must have left the ignored signal alone from the
        // start.
        EXPECT_EQ(setAction(signalNumber, SIG_IGN).sa_handler, SIG_IGN);
    }
    setAction(signalNumber, before.sa_handler);
}

INSTANTIATE_TEST_SUITE_P(Signals, TerminationSignalsTest, testing::Values(SIGTERM, SIGINT, SIGHUP),
                         [](const testing::TestParamInfo<int> &info) { return std::string(sigabbrev_np(info.param)); });

TEST(TerminationSignals, OnlyOneObjectTakesTheSignals)
{
    ensureTestApplication();
    const TerminationSignals first([](int) {});
    const TerminationSignals second([](int) {});
    EXPECT_TRUE(first.isValid());
    EXPECT_FALSE(second.isValid());
}

} // namespace
