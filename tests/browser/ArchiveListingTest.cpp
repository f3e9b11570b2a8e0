#include "browser/ArchiveListing.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace std::string_literals;

TEST(ArchiveListingTest, TheListingSoFarTellsTheOffsetOfItsLastMember)
{
    const std::pair<std::string, std::optional<std::uint64_t>> cases[] = {
        {"blk 0 drwxr-xr-x 1 root root 0 2024-01-01 00:00 ./\r\nblk 17 -rw-r--r-- 1 a b 5 2024-01-01 00:00 x\r\n",
         17 * 512},
        // The last line is still being written: the one before it counts.
        {"blk 3 -rw-r--r-- 1 a b 5 2024-01-01 00:00 x\r\nblk 9 -rw-r--r-- 1 a b 5 2024-01-01 00:00 yy"s, 3 * 512},
        // The tail begins inside a line, and ends with a whole one.
        {"0:00 cut\r\nblk 4294967296 -rw-r--r-- 1 a b 5 2024-01-01 00:00 x\r\n", 4294967296ULL * 512},
        // The whole listing so far is its first line.
        {"blk 12 x\n", 12 * 512},
        {"0:00 a name that is cut\n", std::nullopt},
        {"", std::nullopt},
        {"\n", std::nullopt},
        {"x\nnot a listing line\n", std::nullopt},
        {"x\nblk  \n", std::nullopt},
        {"x\nblk 99999999999999999999999 -rw\n", std::nullopt},
    };
    for (const auto &[tail, offset] : cases)
        EXPECT_EQ(lastListedOffset(tail), offset) << tail;
}

} // namespace
