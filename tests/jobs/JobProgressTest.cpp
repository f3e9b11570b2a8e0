#include "jobs/JobProgress.h"
#include "jobs/ProgressText.h"
#include "tests/support/TestApplication.h"

#include <gtest/gtest.h>

#include <map>
#include <ostream>
#include <string>
#include <vector>

namespace {

using namespace std::chrono_literals;
using Clock = JobProgress::Clock;

// A catalogue of two files and a directory; anything else is no entry of it.
std::optional<std::uint64_t> lookUp(std::string_view name)
{
    static const std::map<std::string, std::uint64_t, std::less<>> entries = {
        {"docs/", 0}, {"docs/a.txt", 100}, {"docs/b.txt", 2000}};
    const auto found = entries.find(name);
    return found != entries.end() ? std::optional<std::uint64_t>(found->second) : std::nullopt;
}

struct LinesCase
{
    std::vector<std::string> lines;
    std::uint64_t members;
    std::uint64_t bytes;
    std::uint64_t failed = 0;
    std::uint64_t different = 0;
    std::uint64_t missing = 0;
    std::uint64_t notFound = 0;
    std::uint64_t kept = 0;
    // False: the archiver names only the members it has trouble with (-E).
    bool namesMembers = true;
};

void PrintTo(const LinesCase &linesCase, std::ostream *out)
{
    *out << linesCase.lines.size() << " lines, first \"" << (linesCase.lines.empty() ? "" : linesCase.lines[0]) << '"';
}

class JobProgressLinesTest : public testing::TestWithParam<LinesCase>
{};

// Output of an extract and a compare, as TAR.EXE writes it: a member line, then what went wrong
// with that member, if anything. Only member lines of catalogue entries without a failure count.
const LinesCase linesCases[] = {
    {{"docs/", "docs/a.txt", "docs/b.txt"}, 3, 2100},
    // An archive holding docs/b.txt twice lists it twice; the catalogue counts it once.
    {{"docs/", "docs/a.txt", "docs/b.txt", "docs/b.txt"}, 3, 2100},
    {{"docs/b.txt", "TAR.EXE: docs/b.txt: Cannot open: Permission denied", "docs/a.txt"}, 1, 100, 1},
    // A full disk: the member fails while it is written, and its times cannot be set after.
    {{"docs/a.txt", "docs/b.txt", "TAR.EXE: docs/b.txt: Cannot write: No space left on device",
      "TAR.EXE: docs/b.txt: Cannot utime: No space left on device"},
     1,
     100,
     1},
    // A read-only folder: a directory's messages name it without its "/".
    {{"docs/", "TAR.EXE: docs: Cannot mkdir: Read-only file system", "docs/a.txt",
      "TAR.EXE: docs/a.txt: Cannot mkdir: Read-only file system"},
     0,
     0,
     2},
    // A link is no entry of the catalogue, but its failure counts.
    {{"docs/link to a", "TAR.EXE: docs/link to a: Cannot create symlink: Permission denied", "docs/a.txt", ""},
     1,
     100,
     1},
    {{"docs/a.txt", "TAR.EXE: docs/gone.txt: Not found in archive", "TAR.EXE: docs/x: Not found in archive"},
     1,
     100,
     0,
     0,
     0,
     2},
    {{"TAR.EXE: This does not look like a tar archive", "TAR.EXE: Exiting with failure status"}, 0, 0},
    // A compare: a member that differs in two ways is one member different; one not on disk is missing.
    {{"docs/", "docs/a.txt", "docs/a.txt: Mod time differs", "docs/a.txt: Size differs", "docs/b.txt",
      "TAR.EXE: docs/b.txt: Warning: Cannot stat: No such file or directory"},
     3,
     2100,
     0,
     1,
     1},
    // Without member lines nothing is done, but the failures of catalogue entries count, once each.
    {{"TAR.EXE: docs/b.txt: Cannot open: Permission denied", "TAR.EXE: docs/b.txt: Cannot utime: Permission denied",
      "TAR.EXE: docs: Cannot utime: Permission denied", "TAR.EXE: Removing leading `/' from member names",
      "TAR.EXE: docs/a.txt: Cannot open: Permission denied", "docs/a.txt: Contents differ"},
     0,
     0,
     3,
     1,
     0,
     0,
     0,
     false},
    // Files already there that the extraction was told to keep: kept, neither done nor failed.
    {{"docs/", "TAR.EXE: docs: skipping existing file", "docs/a.txt", "TAR.EXE: docs/a.txt: skipping existing file",
      "docs/b.txt"},
     1,
     2000,
     0,
     0,
     0,
     0,
     2},
    {{"docs/a.txt", "TAR.EXE: Current 'docs/a.txt' is newer or same age", "docs/b.txt"}, 1, 2000, 0, 0, 0, 0, 1},
    // The archiver's report of how far it has read is no member and no failure, with or without members named.
    {{"docs/a.txt", "TAR.EXE: Archive read: 1048576", "docs/b.txt", "TAR.EXE: Archive read: 2097152"}, 2, 2100},
    {{"TAR.EXE: Archive read: 1048576", "TAR.EXE: docs/b.txt: Cannot open: Permission denied"},
     0,
     0,
     1,
     0,
     0,
     0,
     0,
     false},
};

TEST_P(JobProgressLinesTest, CountsWhatTheArchiverReportsOfEachMember)
{
    const LinesCase &c = GetParam();
    JobProgress progress(lookUp);
    const Clock::time_point begin = Clock::now();
    progress.start({3, 2100}, c.namesMembers, begin);
    for (const std::string &line : c.lines)
        progress.lineArrived(line);
    progress.finish(begin + 1s);
    const ProgressSnapshot now = progress.snapshot(begin + 2s);
    EXPECT_EQ(now.doneMembers, c.members);
    EXPECT_EQ(now.doneBytes, c.bytes);
    EXPECT_EQ(now.failedMembers, c.failed);
    EXPECT_EQ(now.differentMembers, c.different);
    EXPECT_EQ(now.missingMembers, c.missing);
    EXPECT_EQ(now.namesNotFound, c.notFound);
    EXPECT_EQ(now.keptMembers, c.kept);
    EXPECT_TRUE(now.ended);
}

// While the archiver works on a member, a failure may still come for it: it counts once the
// next member is named.
TEST(JobProgressTest, AMemberCountsOnceTheArchiverHasMovedOn)
{
    JobProgress progress(lookUp);
    progress.start({3, 2100}, true, Clock::now());
    progress.lineArrived("docs/a.txt");
    EXPECT_EQ(progress.snapshot(Clock::now()).doneMembers, 0u);
    progress.lineArrived("docs/b.txt");
    EXPECT_EQ(progress.snapshot(Clock::now()).doneMembers, 1u);
    EXPECT_EQ(progress.snapshot(Clock::now()).doneBytes, 100u);
    EXPECT_FALSE(progress.snapshot(Clock::now()).ended);

    // A stop ends the archiver while it writes the member it named last: that one is not done.
    progress.finish(Clock::now(), false);
    EXPECT_EQ(progress.snapshot(Clock::now()).doneMembers, 1u);
}

INSTANTIATE_TEST_SUITE_P(Lines, JobProgressLinesTest, testing::ValuesIn(linesCases));

// Members far apart: the bar follows the share of an archive file read where that is ahead of the
// members, and the text says how much is read while the job runs, for a tape too.
TEST(JobProgressTest, TheArchiveReadCarriesTheBarWhereItIsAhead)
{
    ensureTestApplication();
    ASSERT_TRUE(loadBuiltResourceLibrary());
    struct Step
    {
        const char *line;
        int filePermille; // with an archive file of 10,000 bytes
        int tapePermille; // with a tape, whose size is not known
    };
    const Step steps[] = {
        {"docs/", 0, 0},         {"TAR.EXE: Archive read: 4000", 400, 0},    {"docs/a.txt", 400, 0},
        {"docs/b.txt", 400, 47}, {"TAR.EXE: Archive read: 20000", 1000, 47},
    };
    for (const std::uint64_t size : {std::uint64_t{10000}, std::uint64_t{0}}) {
        JobProgress progress(lookUp);
        const Clock::time_point begin = Clock::now();
        progress.start({3, 2100}, true, begin, size);
        for (const Step &step : steps) {
            SCOPED_TRACE(std::string(step.line) + (size != 0 ? " (file)" : " (tape)"));
            progress.lineArrived(step.line);
            const ProgressSnapshot now = progress.snapshot(begin + 1s);
            EXPECT_EQ(progressPermille(now), size != 0 ? step.filePermille : step.tapePermille);
            EXPECT_EQ(now.failedMembers, 0u);
            EXPECT_EQ(progressText(now).contains(QStringLiteral(" of the archive read, ")), now.archiveRead != 0);
        }
        progress.finish(begin + 2s);
        EXPECT_FALSE(progressText(progress.snapshot(begin + 3s)).contains(QStringLiteral("of the archive read")));
        progress.start({3, 2100}, true, begin, size);
        EXPECT_EQ(progress.snapshot(begin).archiveRead, 0u) << "a new job has read nothing yet";
    }
}

TEST(JobProgressTest, ANewJobStartsFromNothingAndElapsedStopsWithTheJob)
{
    JobProgress progress(lookUp);
    const Clock::time_point begin = Clock::now();
    progress.start({3, 2100}, true, begin);
    progress.lineArrived("docs/b.txt");
    progress.lineArrived("TAR.EXE: docs/b.txt: Cannot open: Permission denied");
    progress.finish(begin + 5s);
    EXPECT_EQ(progress.snapshot(begin + 60s).elapsed, 5s);

    progress.start({1, 0}, false, begin + 70s);
    const ProgressSnapshot next = progress.snapshot(begin + 72s);
    EXPECT_EQ(next.doneMembers, 0u);
    EXPECT_EQ(next.doneBytes, 0u);
    EXPECT_EQ(next.failedMembers, 0u);
    EXPECT_EQ(next.elapsed, 2s);
    EXPECT_FALSE(next.countsMembers);
}

struct EstimateCase
{
    ExpectedWork expected;
    std::uint64_t doneMembers;
    std::uint64_t doneBytes;
    std::chrono::milliseconds elapsed;
    std::optional<std::chrono::seconds> left;
    int permille;
    bool ended = false;
};

void PrintTo(const EstimateCase &estimate, std::ostream *out)
{
    *out << estimate.doneMembers << " of " << estimate.expected.members << " members, " << estimate.doneBytes << " of "
         << estimate.expected.bytes << " bytes in " << estimate.elapsed.count() << " ms";
}

class RemainingTimeTest : public testing::TestWithParam<EstimateCase>
{};

const EstimateCase estimateCases[] = {
    // By bytes when they are known: a quarter of them in 10 s leaves 30 s.
    {{100, 4000}, 90, 1000, 10s, 30s, 250},
    // By members when no size is known.
    {{100, 0}, 50, 0, 20s, 20s, 500},
    // Too early: less than a twentieth done, or less than a second gone.
    {{100, 4000}, 1, 100, 10s, std::nullopt, 25},
    {{100, 4000}, 50, 2000, 500ms, std::nullopt, 500},
    // Nothing expected: no estimate, an empty bar.
    {{0, 0}, 5, 0, 10s, std::nullopt, 0},
    // A job that has ended leaves no time.
    {{100, 4000}, 50, 2000, 10s, std::nullopt, 500, true},
    // More than expected (an archive with a member twice): done, never beyond the end.
    {{10, 100}, 12, 150, 10s, 0s, 1000},
};

TEST_P(RemainingTimeTest, EstimatesFromThePaceSoFar)
{
    ProgressSnapshot progress;
    progress.expected = GetParam().expected;
    progress.doneMembers = GetParam().doneMembers;
    progress.doneBytes = GetParam().doneBytes;
    progress.elapsed = GetParam().elapsed;
    progress.ended = GetParam().ended;
    EXPECT_EQ(remainingTime(progress), GetParam().left);
    EXPECT_EQ(progressPermille(progress), GetParam().permille);
}

INSTANTIATE_TEST_SUITE_P(Estimates, RemainingTimeTest, testing::ValuesIn(estimateCases));

TEST(ProgressTextTest, TellsCountsSizesAndTimes)
{
    ASSERT_TRUE(loadBuiltResourceLibrary());
    ProgressSnapshot progress;
    progress.expected = {3000, 2'000'000'000};
    progress.doneMembers = 1204;
    progress.doneBytes = 1'200'000'000;
    progress.elapsed = 42s;
    EXPECT_EQ(progressText(progress),
              QStringLiteral("1,204 of 3,000 members, 1.2 GB of 2.0 GB, 0:42 elapsed, about 0:28 left"));

    progress.expected.bytes = 0;
    progress.doneMembers = 1;
    progress.elapsed = 3723s;
    EXPECT_EQ(progressText(progress), QStringLiteral("1 of 3,000 members, 1:02:03 elapsed"));

    progress.failedMembers = 7;
    EXPECT_EQ(progressText(progress), QStringLiteral("1 of 3,000 members, 7 failed, 1:02:03 elapsed"));

    progress.countsMembers = false;
    EXPECT_EQ(progressText(progress), QStringLiteral("Working, 7 failed, 1:02:03 elapsed"));
}

class JobSummaryTest : public testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(loadBuiltResourceLibrary()); }

    static ProgressSnapshot endedJob()
    {
        ProgressSnapshot progress;
        progress.expected = {487, 2'000'000'000};
        progress.doneMembers = 480;
        progress.doneBytes = 1'200'000'000;
        progress.failedMembers = 7;
        progress.namesNotFound = 2;
        progress.elapsed = 42s;
        progress.ended = true;
        return progress;
    }
};

TEST_F(JobSummaryTest, TellsWhatTheJobDid)
{
    ProgressSnapshot progress = endedJob();
    EXPECT_EQ(jobSummaryText(progress, false),
              QStringLiteral("Summary: 480 restored, 7 failed, 2 not found in the archive, 1.2 GB, 0:42 elapsed"));
    progress.differentMembers = 3;
    progress.missingMembers = 1;
    EXPECT_EQ(jobSummaryText(progress, true), QStringLiteral("Summary: 480 compared, 3 changed, 1 missing, 7 failed, 2 "
                                                             "not found in the archive, 1.2 GB, 0:42 elapsed"));
    progress.keptMembers = 5;
    EXPECT_EQ(jobSummaryText(progress, false), QStringLiteral("Summary: 480 restored, 5 kept, 7 failed, 2 not found in "
                                                              "the archive, 1.2 GB, 0:42 elapsed"));
    progress.countsMembers = false;
    EXPECT_EQ(jobSummaryText(progress, false),
              QStringLiteral("Summary: 5 kept, 7 failed, 2 not found in the archive, 0:42 elapsed"));
    progress.keptMembers = 0;
    EXPECT_EQ(jobSummaryText(progress, false),
              QStringLiteral("Summary: 7 failed, 2 not found in the archive, 0:42 elapsed"));
    EXPECT_EQ(jobSummaryText(progress, true),
              QStringLiteral("Summary: 3 changed, 1 missing, 7 failed, 2 not found in the archive, 0:42 elapsed"));
}

TEST_F(JobSummaryTest, ACompareTellsWhatItFoundAndWhereToSeeIt)
{
    struct Case
    {
        std::uint64_t different;
        std::uint64_t missing;
        QString found;
    };
    const QString where = QStringLiteral(" Show only differences in the catalogue browser lists them.");
    for (const Case &c : {Case{3, 1, QStringLiteral("The compare found 3 differences and 1 missing file.")},
                          Case{1, 2, QStringLiteral("The compare found 1 difference and 2 missing files.")},
                          Case{1, 0, QStringLiteral("The compare found 1 difference.")},
                          Case{0, 1200, QStringLiteral("The compare found 1,200 missing files.")}}) {
        ProgressSnapshot progress = endedJob();
        progress.differentMembers = c.different;
        progress.missingMembers = c.missing;
        EXPECT_EQ(compareFindingsText(progress), c.found + where);
    }
    EXPECT_EQ(compareFindingsText(endedJob()), QString()) << "nothing found: nothing to say";
}

} // namespace
