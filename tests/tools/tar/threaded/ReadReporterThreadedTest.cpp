#include "tools/tar/ReadReporter.h"
#include "tools/tar/core/ReadReport.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <string>

namespace {

// The report goes to standard error as a line of its own, with how far the archive has been read;
// the test waits for the reporter's first tick.
TEST(ReadReporterThreadedTest, ReportsHowFarTheArchiveIsReadOnStandardError)
{
    int ends[2];
    ASSERT_EQ(::pipe(ends), 0);
    const int savedError = ::dup(STDERR_FILENO);
    ASSERT_GE(savedError, 0);
    ASSERT_EQ(::dup2(ends[1], STDERR_FILENO), STDERR_FILENO);
    noteArchiveRead(1 << 20);
    noteArchiveRead(4096); // a look back at an earlier header
    std::string said;
    {
        Reporter reporter(false);
        const ReadReporter readReporter(reporter);
        char byte = 0;
        while (!said.ends_with("\r\n") && ::read(ends[0], &byte, 1) == 1)
            said += byte;
    }
    ::dup2(savedError, STDERR_FILENO);
    ::close(savedError);
    ::close(ends[0]);
    ::close(ends[1]);
    EXPECT_EQ(said, "TAR.EXE: Archive read: 1048576\r\n");
}

} // namespace
