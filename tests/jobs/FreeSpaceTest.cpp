/*
 * Checks the arithmetic behind the warning about low disk space, from single files up to the
 * question shown. Sizes are rounded up to blocks and summed into a SpaceNeed, a statvfs result is
 * turned into a FileSystemRoom, and lowSpaceQuestion compares the two. Sums and products that
 * would overflow are expected to stop at the largest 64-bit value.
 */
#include "jobs/FreeSpace.h"

#include "catalogue/Catalogue.h"
#include "tests/support/ProgramStateGuard.h"
#include "tests/support/TestApplication.h"

#include <gtest/gtest.h>

#include <limits>

#include <sys/statvfs.h>

namespace {

constexpr std::uint64_t most = std::numeric_limits<std::uint64_t>::max();

TEST(FreeSpaceTest, AFileTakesWholeBlocks)
{
    struct Case
    {
        std::uint64_t size;
        std::uint64_t blockSize;
        std::uint64_t taken;
    };
    // One byte past a block takes a second one: 4097 gives 8192. A block size of 0 leaves the size
    // as it is, and rounding up the largest value must not wrap to a small one.
    const Case cases[] = {
        {0, 4096, 0},      {1, 4096, 4096}, {4096, 4096, 4096}, {4097, 4096, 8192},
        {400, 1024, 1024}, {5, 0, 5},       {most, 4096, most}, {most - 1, 1, most - 1},
    };
    for (const Case &c : cases)
        EXPECT_EQ(sizeInBlocks(c.size, c.blockSize), c.taken) << c.size << " in blocks of " << c.blockSize;
}

// Each file is an entry and takes whole blocks, a directory an entry alone; a size not known takes
// nothing, and the totals stop at the largest count.
TEST(FreeSpaceTest, TheNeedAddsEachFileInWholeBlocksAndCountsEveryEntry)
{
    struct Case
    {
        SpaceNeed before;
        std::uint64_t size; // of the file; a directory has none
        bool directory;
        SpaceNeed after;
    };
    // Only 10 bytes are left below the limit in the case starting at most - 10, so adding a block
    // of 4096 gives most, while the entries still go from 3 to 4.
    const Case cases[] = {
        {{0, 0}, 1, false, {4096, 1}},   {{4096, 1}, 4097, false, {4096 + 8192, 2}},
        {{0, 0}, 0, false, {0, 1}},      {{0, 0}, unknownSize, false, {0, 1}},
        {{0, 0}, 0, true, {0, 1}},       {{most - 10, 3}, 1, false, {most, 4}},
        {{5, most}, 0, true, {5, most}},
    };
    for (const Case &c : cases) {
        SpaceNeed need = c.before;
        if (c.directory)
            need.addDirectory();
        else
            need.addFile(c.size, 4096);
        EXPECT_EQ(need, c.after) << c.size << (c.directory ? " (directory)" : "") << " after " << c.before.bytes
                                 << " bytes, " << c.before.entries << " entries";
    }
}

TEST(FreeSpaceTest, TheRoomIsWhatStatvfsGivesAnOrdinaryUser)
{
    struct Case
    {
        unsigned long frsize;
        unsigned long bsize;
        fsfilcnt_t files;
        FileSystemRoom room;
    };
    const Case cases[] = {
        {4096, 65536, 1000, {4096, 250, 40}},
        // No fragment size: the block size serves.
        {0, 1024, 1000, {1024, 250, 40}},
        // A file system with no count of entries makes them as it goes.
        {4096, 4096, 0, {4096, 250, std::nullopt}},
    };
    for (const Case &c : cases) {
        // The keyword struct is needed because a function of the same name hides the type; the
        // braces zero the fields not set below.
        struct statvfs status
        {};
        status.f_frsize = c.frsize;
        status.f_bsize = c.bsize;
        // The available counts differ from the free ones, 250 against 300 blocks and 40 against 50
        // entries, so that reading the wrong field fails the test.
        status.f_bavail = 250;
        status.f_bfree = 300;
        status.f_files = c.files;
        status.f_favail = 40;
        status.f_ffree = 50;
        EXPECT_EQ(fileSystemRoom(status), c.room) << c.frsize << ", " << c.bsize << ", " << c.files;
    }
    EXPECT_EQ(freeBytes({4096, 250, 40}), 1'024'000u);
    // The product would be about four times the largest count, so it has to stop there instead of
    // wrapping.
    EXPECT_EQ(freeBytes({4096, most / 1000, 40}), most) << "more than a count holds";
}

class FreeSpaceQuestionTest : public testing::Test
{
protected:
    // The expected questions need the resource library loaded; a failed assertion here keeps the
    // test body from running.
    void SetUp() override { ASSERT_TRUE(loadBuiltResourceLibrary()); }

    QApplication &application = ensureTestApplication();
};

TEST_F(FreeSpaceQuestionTest, AsksOnlyWhenTheBytesOrTheEntriesFallShort)
{
    struct Case
    {
        SpaceNeed need;
        FileSystemRoom room;
        const char *question; // none when the marks fit
    };
    // An exact fit asks nothing: 256 blocks of 4096 are 1,048,576 bytes, and one byte more brings
    // the question. Megabytes are millions of bytes, so 7,143,424 reads as 7.1 MB. Without an
    // entry count, 1,745 entries raise no complaint.
    const Case cases[] = {
        {{1'048'576, 30}, {4096, 256, 30}, nullptr},
        {{1'048'577, 30},
         {4096, 256, 30},
         "The marked files need 1.0 MB, but /srv/r has only 1.0 MB free. Extract anyway?"},
        {{7'143'424, 1745},
         {4096, 256, std::nullopt},
         "The marked files need 7.1 MB, but /srv/r has only 1.0 MB free. Extract anyway?"},
        {{4096, 1745},
         {4096, 256, 1200},
         "The marked entries need 1,745 new files, folders and links, but /srv/r has room for only 1,200 more. "
         "Extract anyway?"},
        {{7'143'424, 1745},
         {4096, 256, 1200},
         "The marked files need 7.1 MB and 1,745 new files, folders and links, but /srv/r has only 1.0 MB free "
         "and room for 1,200 more. Extract anyway?"},
        {{0, 1},
         {4096, 0, 0},
         "The marked entries need 1 new files, folders and links, but /srv/r has room for only 0 more. Extract "
         "anyway?"},
    };
    for (const Case &c : cases) {
        const std::optional<QString> question = lowSpaceQuestion(c.need, "/srv/r", c.room);
        // A null question can't be printed as text, so "fits" takes its place in the trace.
        SCOPED_TRACE(c.question != nullptr ? c.question : "fits");
        // Ends the test on a mismatch, so the comparison below never gets a null expected text.
        ASSERT_EQ(question.has_value(), c.question != nullptr);
        if (question) {
            EXPECT_EQ(*question, QString::fromUtf8(c.question));
        }
    }
}

} // namespace
