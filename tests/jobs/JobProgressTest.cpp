#include "jobs/JobProgress.h"
#include "jobs/ProgressText.h"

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
};

void PrintTo(const LinesCase &linesCase, std::ostream *out)
{
    *out << linesCase.lines.size() << " lines, first \"" << (linesCase.lines.empty() ? "" : linesCase.lines[0]) << '"';
}

class JobProgressLinesTest : public testing::TestWithParam<LinesCase>
{};

// Output of an extract and a compare with -v: only member lines of catalogue entries count.
const LinesCase linesCases[] = {
    {{"docs/", "docs/a.txt", "docs/b.txt"}, 3, 2100},
    // An archive holding docs/b.txt twice lists it twice; the catalogue counts it once.
    {{"docs/", "docs/a.txt", "docs/b.txt", "docs/b.txt"}, 3, 2100},
    {{"docs/a.txt", "docs/a.txt: Contents differ", "docs/b.txt: Size differs"}, 1, 100},
    {{"TAR.EXE: docs/b.txt: Cannot open: Permission denied", "docs/b.txt"}, 1, 2000},
    {{"docs/link to a", "docs/a.txt", ""}, 1, 100},
    {{"TAR.EXE: This does not look like a tar archive", "TAR.EXE: Exiting with failure status"}, 0, 0},
};

TEST_P(JobProgressLinesTest, CountsTheMemberLinesOfCatalogueEntries)
{
    JobProgress progress(lookUp);
    progress.start({3, 2100}, true, Clock::now());
    for (const std::string &line : GetParam().lines)
        progress.lineArrived(line);
    const ProgressSnapshot now = progress.snapshot(Clock::now());
    EXPECT_EQ(now.doneMembers, GetParam().members);
    EXPECT_EQ(now.doneBytes, GetParam().bytes);
}

INSTANTIATE_TEST_SUITE_P(Lines, JobProgressLinesTest, testing::ValuesIn(linesCases));

TEST(JobProgressTest, ANewJobStartsFromNothingAndElapsedStopsWithTheJob)
{
    JobProgress progress(lookUp);
    const Clock::time_point begin = Clock::now();
    progress.start({3, 2100}, true, begin);
    progress.lineArrived("docs/b.txt");
    progress.finish(begin + 5s);
    EXPECT_EQ(progress.snapshot(begin + 60s).elapsed, 5s);

    progress.start({1, 0}, false, begin + 70s);
    const ProgressSnapshot next = progress.snapshot(begin + 72s);
    EXPECT_EQ(next.doneMembers, 0u);
    EXPECT_EQ(next.doneBytes, 0u);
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
    EXPECT_EQ(remainingTime(progress), GetParam().left);
    EXPECT_EQ(progressPermille(progress), GetParam().permille);
}

INSTANTIATE_TEST_SUITE_P(Estimates, RemainingTimeTest, testing::ValuesIn(estimateCases));

TEST(ProgressTextTest, TellsCountsSizesAndTimes)
{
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

    progress.countsMembers = false;
    EXPECT_EQ(progressText(progress), QStringLiteral("Working, 1:02:03 elapsed"));
}

} // namespace
