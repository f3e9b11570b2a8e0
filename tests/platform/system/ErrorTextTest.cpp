/*
 * Checks that error texts match strerror, also for 0 and for a number without an error of its own,
 * and that a prefix goes before them.
 */
#include "platform/system/ErrorText.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

namespace {

TEST(ErrorTextTest, GivesTheTextsOfStrerror)
{
    for (const int errnoValue : {ENOENT, EACCES, ENOSPC, 0, 4242})
        EXPECT_EQ(errorText(errnoValue), std::strerror(errnoValue)) << errnoValue;
}

TEST(ErrorTextTest, PutsWhatFailedBeforeTheText)
{
    EXPECT_EQ(failureText("Cannot open", ENOENT), "Cannot open: No such file or directory");
}

} // namespace
