#include "jobs/OutputLineKind.h"
#include "tools/tar/core/ReadReport.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>

namespace {

const OutputLineClassifier classifier({});

// What the archiver writes of the archive read is read back as it was, and shows as an aside.
TEST(ArchiveReadReportTest, TheArchiversReportIsReadBackAsWritten)
{
    for (const std::uint64_t bytes :
         {std::uint64_t{0}, std::uint64_t{1}, std::uint64_t{1} << 32, std::numeric_limits<std::uint64_t>::max()}) {
        const std::string line = readReportLine(bytes);
        EXPECT_EQ(archiveReadReport(line), bytes) << line;
        EXPECT_EQ(classifier.kind(line), OutputLineKind::aside) << line;
    }
}

// Lines that only look like a report are the messages or member names they are.
TEST(ArchiveReadReportTest, WhatIsNoReportIsNotTakenForOne)
{
    struct Case
    {
        std::string line;
        OutputLineKind kind;
    };
    const Case cases[] = {
        {"TAR.EXE: Archive read: ", OutputLineKind::error},
        {"TAR.EXE: Archive read: 12 bytes", OutputLineKind::error},
        {"TAR.EXE: Archive read: -1", OutputLineKind::error},
        {"TAR.EXE: Archive read: +1", OutputLineKind::error},
        {"TAR.EXE: Archive read: 18446744073709551616", OutputLineKind::error},
        {"TAR.EXE: Archive read: 1: Warning: Cannot stat: No such file or directory", OutputLineKind::warning},
        {"Archive read: 12", OutputLineKind::ordinary},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(archiveReadReport(c.line), std::nullopt) << c.line;
        EXPECT_EQ(classifier.kind(c.line), c.kind) << c.line;
    }
}

} // namespace
