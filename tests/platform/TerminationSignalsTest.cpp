#include "platform/TerminationSignals.h"

#include "tests/support/TestApplication.h"

#include <gtest/gtest.h>

#include <csignal>
#include <vector>

namespace {

class TerminationSignalsTest : public testing::TestWithParam<int>
{
protected:
    void SetUp() override { ensureTestApplication(); }
};

TEST_P(TerminationSignalsTest, ASignalReachesTheHandlerOnTheUserInterfaceThreadAndTheOldActionComesBack)
{
    const int signalNumber = GetParam();
    struct sigaction ignore = {};
    ignore.sa_handler = SIG_IGN;
    struct sigaction before = {};
    ASSERT_EQ(sigaction(signalNumber, &ignore, &before), 0);
    {
        std::vector<int> seen;
        const TerminationSignals termination([&seen](int number) { seen.push_back(number); });
        ASSERT_TRUE(termination.isValid());

        raise(signalNumber);
        raise(signalNumber);
        EXPECT_TRUE(seen.empty()) << "the handler runs from the event loop, not inside the signal";
        pumpEventsUntil([&seen] { return seen.size() == 2; });
        EXPECT_EQ(seen, (std::vector<int>{signalNumber, signalNumber}));
    }
    struct sigaction after = {};
    ASSERT_EQ(sigaction(signalNumber, &before, &after), 0);
    EXPECT_EQ(after.sa_handler, SIG_IGN);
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
