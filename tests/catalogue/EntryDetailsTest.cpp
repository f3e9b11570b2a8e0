/*
 * Checks the sizes and times that listing lines leave in the catalogue, the totals summed up for
 * each directory, and the conversion between calendar time and seconds. The catalogue is global
 * state shared by the tests, so they empty it before filling it and again when done. Text goes in
 * through parse, which leaves the totals ready; tests that add paths directly must call
 * computeDirectoryTotals before they read sizes or counts.
 */
#include "catalogue/ListingParser.h"
#include "catalogue/WallClock.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <optional>
#include <ostream>
#include <sstream>
#include <string>
#include <utility>

namespace {

using Time = WallClockTime;

// Uses EXPECT because ASSERT needs a function that returns void. An impossible time is recorded as
// a failure and the test goes on with unknownModified.
WallClockSeconds secondsOf(const Time &time)
{
    const std::optional<WallClockSeconds> seconds = toWallClockSeconds(time);
    EXPECT_TRUE(seconds.has_value());
    return seconds.value_or(unknownModified);
}

// Empties the catalogue first, so that a second call in the same test, as in the loop over the
// prefixes, does not meet the entries of the first.
void parse(const std::string &text)
{
    clearCatalogue();
    std::istringstream input(text);
    parseCatalogue(input);
}

// Gives null both when the directory is missing and when it has no such file, so callers check the
// result before using it.
const CatalogueFile *fileAt(std::string_view directoryPath, std::string_view name)
{
    const CatalogueDirectory *directory = findDirectory(directoryPath);
    return directory != nullptr ? directory->files.find(name) : nullptr;
}

struct DetailsCase
{
    // Becomes part of the test's name through the generator below, so it must be unique and made
    // of letters, digits and underscores.
    const char *label;
    std::string fields; // the three words before the name
    std::uint64_t size;
    std::optional<Time> modified; // nothing: unknown
};

// GoogleTest finds this by its argument's type and prints the label in place of the bytes of the
// struct.
void PrintTo(const DetailsCase &c, std::ostream *out)
{
    *out << c.label;
}

// Each case as a plain line and as a block-numbered line, for a file in a directory, after the line of
// the directory, which makes the file a catalogue whatever the case's words.
class EntryDetailsTest : public testing::TestWithParam<DetailsCase>
{
protected:
    // Seconds since the epoch are read in the local time zone; the cases expect UTC.
    void SetUp() override
    {
        const char *zone = std::getenv("TZ");
        // The value is copied because the setenv below may invalidate the pointer from getenv. An
        // unset TZ is kept as nullopt, apart from one that is set but empty, so that TearDown can
        // restore either state.
        savedZone = zone != nullptr ? std::optional<std::string>(zone) : std::nullopt;
        setenv("TZ", "UTC", 1);
        // Makes the C library take over the changed TZ; TearDown calls it again for the restored
        // one.
        tzset();
    }
    void TearDown() override
    {
        if (savedZone)
            setenv("TZ", savedZone->c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
        clearCatalogue();
    }

    std::optional<std::string> savedZone;
};

// Damaged words cost just their own value: a bad size leaves the time known, and a bad date leaves
// the size known.
TEST_P(EntryDetailsTest, FileKeepsTheSizeAndTimeOfItsLine)
{
    const DetailsCase &c = GetParam();
    for (const std::string prefix : {"", "blk 7 "}) {
        parse(prefix + "drwxr-xr-x 1 user group 0 2024-01-01 12:00 src/\r\n" + prefix + "-rw-r--r-- 1 user group " +
              c.fields + " src/a.c\r\n");
        const CatalogueFile *file = fileAt("src/", "a.c");
        ASSERT_NE(file, nullptr) << prefix;
        EXPECT_EQ(file->details.size, c.size) << prefix;
        EXPECT_EQ(file->details.modified, c.modified ? secondsOf(*c.modified) : unknownModified) << prefix;
    }
}

// This is 2^64 - 2, one below the greatest std::uint64_t. It still reads as an exact size, and it
// is where directory totals stop growing.
constexpr std::uint64_t largest = 18'446'744'073'709'551'614u;

// HugeSize is 2^53 + 1, which a double cannot hold, so a detour through floating point would show.
// A size of 2^64 must become unknown instead of wrapping to 0. 253402300800 is the first second of
// the year 10000 and counts as a time just with "00:00" behind it; with "12:00" the time is
// unknown.
const DetailsCase detailsCases[] = {
    {"Minutes", "1234 2024-01-01 12:00", 1234, Time{2024, 1, 1, 12, 0, 0}},
    {"Seconds", "0 1999-12-31 23:59:58", 0, Time{1999, 12, 31, 23, 59, 58}},
    {"LeapDay", "5 2024-02-29 00:01", 5, Time{2024, 2, 29, 0, 1, 0}},
    {"BeforeTheEpoch", "5 1901-03-04 05:06", 5, Time{1901, 3, 4, 5, 6, 0}},
    {"HugeSize", "9007199254740993 2024-01-01 12:00", 9'007'199'254'740'993u, Time{2024, 1, 1, 12, 0, 0}},
    {"LargestSize", "18446744073709551614 2024-01-01 12:00", largest, Time{2024, 1, 1, 12, 0, 0}},
    {"SizeBeyondSixtyFourBits", "18446744073709551616 2024-01-01 12:00", unknownSize, Time{2024, 1, 1, 12, 0, 0}},
    {"DamagedSize", "12x4 2024-01-01 12:00", unknownSize, Time{2024, 1, 1, 12, 0, 0}},
    {"NegativeSize", "-5 2024-01-01 12:00", unknownSize, Time{2024, 1, 1, 12, 0, 0}},
    {"DeviceNumbersForASize", "4,1 2024-01-01 12:00", unknownSize, Time{2024, 1, 1, 12, 0, 0}},
    // For a year without four digits the archiver writes the seconds since the epoch and "00:00".
    {"EpochSecondsAfterTheYear9999", "7 253402300800 00:00", 7, Time{10000, 1, 1, 0, 0, 0}},
    {"EpochSecondsBeforeTheYear0", "7 -62198755200 00:00", 7, Time{-1, 1, 1, 0, 0, 0}},
    {"EpochSecondsWithAnotherTime", "7 253402300800 12:00", 7, std::nullopt},
    {"NoSuchMonth", "7 2024-13-01 12:00", 7, std::nullopt},
    {"NoSuchDay", "7 2023-02-29 12:00", 7, std::nullopt},
    {"NoSuchHour", "7 2024-01-01 24:00", 7, std::nullopt},
    {"DamagedDate", "7 2024-0a-01 12:00", 7, std::nullopt},
    {"DamagedTime", "7 2024-01-01 12.00", 7, std::nullopt},
    {"WordsSwapped", "2024-01-01 12:00 7", unknownSize, std::nullopt},
};

INSTANTIATE_TEST_SUITE_P(Table, EntryDetailsTest, testing::ValuesIn(detailsCases),
                         [](const testing::TestParamInfo<DetailsCase> &info) { return info.param.label; });

// The file's line comes first and brings src/ into being without a time. The first directory line
// then sets 2021, and the second one, with 2022, changes nothing. The repeated file line with 99
// bytes is ignored as well, so the total of src/ is 10, not 99 or 109.
TEST(EntryDetails, DirectoryTakesTheTimeOfItsOwnLineAndFilesKeepTheirFirstLine)
{
    parse("-rw-r--r-- 1 user group 10 2020-05-05 05:05 src/a.c\r\n"
          "drwxr-xr-x 1 user group 0 2021-06-06 06:06 src/\r\n"
          "drwxr-xr-x 1 user group 0 2022-07-07 07:07 src/\r\n"
          "-rw-r--r-- 1 user group 99 2023-08-08 08:08 src/a.c\r\n");
    const CatalogueDirectory *src = findDirectory("src/");
    ASSERT_NE(src, nullptr);
    EXPECT_EQ(src->details.modified, secondsOf({2021, 6, 6, 6, 6, 0}));
    EXPECT_EQ(src->details.size, 10u);
    ASSERT_NE(fileAt("src/", "a.c"), nullptr);
    EXPECT_EQ(fileAt("src/", "a.c")->details.size, 10u);
    EXPECT_EQ(fileAt("src/", "a.c")->details.modified, secondsOf({2020, 5, 5, 5, 5, 0}));
    clearCatalogue();
}

TEST(DirectoryTotals, EachDirectoryCountsEveryFileBelowIt)
{
    clearCatalogue();
    addFilePath("top.txt", {1, 0});
    addFilePath("a/one", {10, 0});
    addFilePath("a/b/two", {200, 0});
    addFilePath("a/b/c/three", {3000, 0});
    // Default details add nothing to the sum, yet the file is counted: a/b/c/ totals 3000 and has
    // two files.
    addFilePath("a/b/c/unknown", {});
    addFilePath("a/d/four", {40000, 0});
    createDirectoryPath("a/b/empty/");
    createDirectoryPath("e/");
    computeDirectoryTotals();

    // Expects the path to exist, since the result of findDirectory is used without a check.
    const auto total = [](std::string_view path) { return findDirectory(path)->details.size; };
    // Each size fills its own decimal digit, so a total shows which files went into it: 10 + 200 +
    // 3000 + 40000 = 43210.
    EXPECT_EQ(total("a/"), 43210u);
    EXPECT_EQ(total("a/b/"), 3200u);
    EXPECT_EQ(total("a/b/c/"), 3000u);
    EXPECT_EQ(total("a/d/"), 40000u);
    EXPECT_EQ(total("a/b/empty/"), 0u);
    EXPECT_EQ(total("e/"), 0u);
    EXPECT_EQ(catalogueRoot.details.size, 43211u);

    // The counts of directories and files at any depth below each directory.
    using Counts = std::pair<std::size_t, std::size_t>;
    const auto counts = [](std::string_view path) {
        const CatalogueDirectory *directory = findDirectory(path);
        return Counts{directory->directoriesBelow, directory->filesBelow};
    };
    // The four directories are b, b/c, b/empty and d, and the five files include the one of
    // unknown size. A directory does not count itself.
    EXPECT_EQ(counts("a/"), Counts(4, 5));
    EXPECT_EQ(counts("a/b/"), Counts(2, 3));
    EXPECT_EQ(counts("a/b/empty/"), Counts(0, 0));
    // The empty path finds the root.
    EXPECT_EQ(counts(""), Counts(6, 6));

    // Computed again after more files, nothing is counted twice.
    addFilePath("a/b/five", {5, 0});
    // Sums must start afresh: 43210 + 5 = 43215, where adding to the old total would give 86425.
    computeDirectoryTotals();
    EXPECT_EQ(total("a/"), 43215u);
    EXPECT_EQ(catalogueRoot.details.size, 43216u);
    EXPECT_EQ(counts("a/"), Counts(4, 6));
    clearCatalogue();
}

// Two sizes of 2^64 - 2 overflow 64 bits and would wrap to 2^64 - 4, so the sum has to stop at
// largest, also in the root, where 42 more arrive.
TEST(DirectoryTotals, StopAtTheLargestSizeAndWalkAnyDepth)
{
    clearCatalogue();
    addFilePath("big/x", {largest, 0});
    addFilePath("big/y", {largest, 0});
    addFilePath("big/sub/z", {largest, 0});
    std::string deep;
    // With 200,000 nested directories, a walk that calls itself once per level could use up the
    // call stack.
    for (int level = 0; level < 200'000; ++level)
        deep += "d/";
    addFilePath(deep + "leaf", {42, 0});
    computeDirectoryTotals();
    EXPECT_EQ(findDirectory("big/")->details.size, largest);
    EXPECT_EQ(findDirectory("d/")->details.size, 42u);
    EXPECT_EQ(findDirectory(deep)->details.size, 42u);
    EXPECT_EQ(catalogueRoot.details.size, largest);
    clearCatalogue();
}

TEST(WallClock, CountsSecondsFromTheEpochBothWays)
{
    struct Case
    {
        Time time;
        WallClockSeconds seconds;
    };
    // The rows cross the places where calendar arithmetic tends to slip: -1 must fall on the day
    // before the epoch, which division rounding towards zero would miss; 2000 is a leap year and
    // 1900 is not; the years 0 and 10000 lie outside the usual range.
    const Case cases[] = {
        {{1970, 1, 1, 0, 0, 0}, 0},
        {{1969, 12, 31, 23, 59, 59}, -1},
        {{2024, 1, 1, 12, 0, 0}, 1'704'110'400},
        {{2000, 2, 29, 0, 0, 0}, 951'782'400},
        {{1900, 3, 1, 0, 0, 0}, -2'203'891'200},
        {{0, 1, 1, 0, 0, 0}, -62'167'219'200},
        {{10000, 1, 1, 0, 0, 0}, 253'402'300'800},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(toWallClockSeconds(c.time), c.seconds) << c.seconds;
        EXPECT_EQ(toWallClockTime(c.seconds), c.time) << c.seconds;
    }
    // Each of these has one field out of range. Second 60 is refused too, so there are no leap
    // seconds.
    for (const Time invalid : {Time{1900, 2, 29}, Time{2024, 4, 31}, Time{2024, 0, 1}, Time{2024, 1, 0},
                               Time{2024, 1, 1, 0, 60, 0}, Time{2024, 1, 1, 0, 0, 60}})
        EXPECT_EQ(toWallClockSeconds(invalid), std::nullopt) << invalid.year << '-' << invalid.month;
}

} // namespace
