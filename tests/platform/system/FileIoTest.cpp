/*
 * Checks reading and writing through descriptors, at the current position or at a given offset,
 * and the opening of files by name. The descriptor tests share a fixture with ten known bytes, so
 * expected results follow from the offsets. The descriptor calls leave their reason in errno,
 * while the calls by name return it beside the value.
 */
#include "platform/system/FileIo.h"

#include "tests/support/TestFiles.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A file without a name, open for reading and writing, that holds "0123456789".
class FileIoTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        std::string path = ::testing::TempDir() + "/file-io-XXXXXX";
        // mkstemp writes the final name over the X's, so the path has to be a changeable string.
        fd = mkstemp(path.data());
        ASSERT_GE(fd, 0);
        // The file lives on until the descriptor is closed, so a failed test leaves nothing
        // behind.
        unlink(path.c_str());
        ASSERT_TRUE(writeAll(fd, "0123456789", 10));
    }
    void TearDown() override { close(fd); }

    int fd = -1;
};

TEST_F(FileIoTest, ReadsFullyAtAnOffsetOnlyWhatTheFileHolds)
{
    char bytes[8] = {};
    ASSERT_TRUE(readFullyAt(fd, bytes, 4, 3));
    EXPECT_EQ(std::string(bytes, 4), "3456");
    EXPECT_FALSE(readFullyAt(fd, bytes, 8, 5)) << "the file ends two bytes short";
    EXPECT_EQ(readSomeAt(fd, bytes, 8, 5), 5);
    // Offset 10 is the end of the file: 0 means no more bytes, unlike the -1 of a failure.
    EXPECT_EQ(readSomeAt(fd, bytes, 8, 10), 0);
}

TEST_F(FileIoTest, WritesAtAnOffsetWithoutMovingThePosition)
{
    // Writing at 12 leaves bytes 10 and 11 as a gap that reads as zeros. The position stays at 10,
    // where SetUp's write left it.
    ASSERT_TRUE(writeAllAt(fd, "ab", 2, 12));
    char bytes[16] = {};
    ASSERT_EQ(lseek(fd, 0, SEEK_CUR), 10);
    ASSERT_TRUE(readFullyAt(fd, bytes, 14, 0));
    EXPECT_EQ(std::string(bytes, 14), std::string("0123456789\0\0ab", 14));
}

TEST_F(FileIoTest, FailuresLeaveTheirErrno)
{
    char byte = 0;
    // Cleared first, so that an EBADF left from earlier cannot pass for the result of this call.
    errno = 0;
    EXPECT_FALSE(writeAll(-1, "x", 1));
    EXPECT_EQ(errno, EBADF);
    errno = 0;
    EXPECT_EQ(readSome(-1, &byte, 1), -1);
    EXPECT_EQ(errno, EBADF);
}

// What the program reads by name, its settings and libraries: only a regular file is read, and
// nothing else in its place may make the open or the read wait.
TEST(ReadRegularFile, ReadsOnlyARegularFileAndNeverWaits)
{
    char made[] = "/tmp/read-regular-XXXXXX";
    ASSERT_NE(mkdtemp(made), nullptr);
    const std::string folder = made;
    writeFile(folder + "/file", "0123456789");
    EXPECT_EQ(mkfifo((folder + "/fifo").c_str(), 0600), 0); // not ASSERT: the folder is removed below

    // The limit cuts ten bytes to four without an error; a limit beyond the end gives the whole
    // file.
    const SystemResult<std::string> head = readRegularFile(folder + "/file", 4);
    EXPECT_EQ(head.error, 0);
    EXPECT_EQ(head.value, "0123");
    const SystemResult<std::string> whole = readRegularFile(folder + "/file", 1000);
    EXPECT_EQ(whole.error, 0);
    EXPECT_EQ(whole.value, "0123456789");
    const SystemResult<UniqueFd> opened = openRegularFile(folder + "/file");
    EXPECT_EQ(opened.error, 0);
    EXPECT_TRUE(opened.value.valid());

    // A plain open for reading would wait on the fifo for a writer, and /dev/zero never ends, so
    // both have to be refused by their type.
    const struct
    {
        std::string path;
        int error;
    } refused[] = {{folder + "/fifo", EINVAL}, {folder, EISDIR}, {"/dev/zero", EINVAL}, {folder + "/none", ENOENT}};
    for (const auto &[path, error] : refused) {
        const SystemResult<std::string> read = readRegularFile(path, 1000);
        EXPECT_EQ(read.error, error) << path;
        EXPECT_EQ(read.value, "") << path;
        const SystemResult<UniqueFd> refusedOpen = openRegularFile(path);
        EXPECT_EQ(refusedOpen.error, error) << path;
        EXPECT_FALSE(refusedOpen.value.valid()) << path;
    }
    unlink((folder + "/file").c_str());
    unlink((folder + "/fifo").c_str());
    rmdir(folder.c_str());
}

} // namespace
