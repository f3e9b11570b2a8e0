/*
 * Follows descriptors on /dev/null through moves, replacement and release of their UniqueFd
 * owners, asking the system whether each number is still open.
 */
#include "platform/system/UniqueFd.h"

#include <gtest/gtest.h>

#include <fcntl.h>

namespace {

bool isOpen(int fd)
{
    // F_GETFD fails on a number that is not open.
    return fcntl(fd, F_GETFD) >= 0;
}

int openNull()
{
    return open("/dev/null", O_RDONLY | O_CLOEXEC);
}

TEST(UniqueFdTest, ClosesWhatItOwnsExactlyOnce)
{
    // The plain numbers outlive their owners, so they can be checked afterwards.
    const int moved = openNull();
    const int replaced = openNull();
    {
        UniqueFd first(moved);
        UniqueFd second(std::move(first));
        EXPECT_FALSE(first.valid());
        EXPECT_EQ(second.get(), moved);

        UniqueFd third(replaced);
        third = std::move(second);
        EXPECT_FALSE(isOpen(replaced)) << "the descriptor it owned before goes";
        EXPECT_TRUE(isOpen(moved));
    }
    EXPECT_FALSE(isOpen(moved));
}

TEST(UniqueFdTest, LeavesAReleasedDescriptorOpen)
{
    UniqueFd owner(openNull());
    const int released = owner.release();
    owner.reset();
    EXPECT_FALSE(owner.valid());
    EXPECT_TRUE(isOpen(released));
    // After release() the closing falls to the caller.
    close(released);
}

} // namespace
