#include "platform/UiThread.h"

#include "tests/support/TestApplication.h"

#include <gtest/gtest.h>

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

} // namespace
