#include "platform/system/FileIo.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace {

// A file without a name, open for reading and writing, that holds "0123456789".
class FileIoTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        std::string path = ::testing::TempDir() + "/file-io-XXXXXX";
        fd = mkstemp(path.data());
        ASSERT_GE(fd, 0);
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
    EXPECT_EQ(readSomeAt(fd, bytes, 8, 10), 0);
}

TEST_F(FileIoTest, WritesAtAnOffsetWithoutMovingThePosition)
{
    ASSERT_TRUE(writeAllAt(fd, "ab", 2, 12));
    char bytes[16] = {};
    ASSERT_EQ(lseek(fd, 0, SEEK_CUR), 10);
    ASSERT_TRUE(readFullyAt(fd, bytes, 14, 0));
    EXPECT_EQ(std::string(bytes, 14), std::string("0123456789\0\0ab", 14));
}

TEST_F(FileIoTest, FailuresLeaveTheirErrno)
{
    char byte = 0;
    errno = 0;
    EXPECT_FALSE(writeAll(-1, "x", 1));
    EXPECT_EQ(errno, EBADF);
    errno = 0;
    EXPECT_EQ(readSome(-1, &byte, 1), -1);
    EXPECT_EQ(errno, EBADF);
}

} // namespace
