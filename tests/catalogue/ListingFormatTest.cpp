/*
 * Checks the steps that turn one line of an archive listing into a catalogue entry, for the
 * layouts of the archiver, GNU tar and bsdtar. layoutOfLine tells which layout a line has,
 * splitListingLine cuts it into words and names without decoding them, listingEntryDetails makes
 * kind, size and time from those parts, and decodedListingName undoes the escapes of the name.
 * Each step takes the layout as an argument, so the tests can run them apart from each other.
 */
#include "catalogue/ListingFormat.h"
#include "catalogue/WallClock.h"

#include <gtest/gtest.h>

#include <array>
#include <optional>
#include <ostream>
#include <span>
#include <string>
#include <vector>

namespace {

using namespace std::string_literals;
using Layout = CatalogueLayout;

// An impossible time becomes unknownModified here without a test failure.
WallClockSeconds secondsOf(const WallClockTime &time)
{
    return toWallClockSeconds(time).value_or(unknownModified);
}

// One line, the layout it is split by, and the parts it must give. For a fit other than member,
// just the fit, the type and the block are compared.
struct SplitCase
{
    Layout layout;
    std::string line;
    // A record is a line that belongs to the layout but names no member to keep, such as a volume
    // header, "** Block of NULs **" or a mode starting with "?". A line that breaks the layout
    // gives none, for example one without a name, or with an "x" straight after the mode where "+"
    // would be accepted.
    LineFit fit;
    // The first letter of the mode. It is a blank for lines that do not fit and for block records
    // that have no mode.
    char type;
    // The number after "blk" or "block"; 0 in layouts without one and for lines that do not fit,
    // even if a number stands in them, as in "block 5 -rw-r--r--" with its colon missing.
    std::uint64_t block;
    // In the GNU tar and bsdtar layouts the name starts after a single blank, so "12:00  lead"
    // gives " lead" with its own blank kept.
    std::string name; // still escaped
    // Split off according to the type. An "l" line is cut at the first " -> ", so "./dir/a -> b ->
    // c" gives "./dir/a" and "b -> c"; an "h" line is cut at " link to ". A regular file called
    // "./dir/a -> b" keeps its whole name and has no target.
    std::string linkTarget;
    // Kept as text, because a device has its two numbers here, such as "1,3", and not a size.
    std::string sizeWord;
    // Two words for the archiver and GNU tar, three for bsdtar.
    std::vector<std::string> dateWords;
};

// Shows the line itself when a case fails, since the cases have no labels and are told apart by
// number.
void PrintTo(const SplitCase &c, std::ostream *out)
{
    *out << c.line;
}

class ListingFormatSplitTest : public testing::TestWithParam<SplitCase>
{};

TEST_P(ListingFormatSplitTest, SplitsTheLineIntoItsParts)
{
    const SplitCase &c = GetParam();
    const ListingLine line = splitListingLine(c.line, c.layout);
    // The parts below mean little under the wrong fit, so a mismatch ends the case here.
    ASSERT_EQ(line.fit, c.fit);
    EXPECT_EQ(line.type, c.type);
    EXPECT_EQ(line.block, c.block);
    // Records and lines that do not fit have no name, size or date to compare.
    if (c.fit != LineFit::member)
        return;
    EXPECT_EQ(line.name, c.name);
    EXPECT_EQ(line.linkTarget, c.linkTarget);
    EXPECT_EQ(line.sizeWord, c.sizeWord);
    std::vector<std::string> dateWords;
    // Unused places among the line's date words are empty. Leaving them out lets a date of two
    // words and one of three be compared in the same way.
    for (const std::string_view word : line.dateWords)
        if (!word.empty())
            dateWords.emplace_back(word);
    EXPECT_EQ(dateWords, c.dateWords);
}

// GNU tar's rows use this date too. These three lists have to stand above splitCases, which copies
// them: variables at namespace scope are initialised in the order of their definitions.
const std::vector<std::string> archiverDate{"2024-01-01", "12:00"};
const std::vector<std::string> bsdtarYear{"Jan", "1", "2024"};
// For a recent file bsdtar writes the time where the year would be.
const std::vector<std::string> bsdtarTime{"Dec", "20", "09:30"};

// Every member kind in every layout, as the archivers write them (tests/catalogue/data has whole
// listings of each).
const SplitCase splitCases[] = {
    {Layout::archiverPlain, "drwxr-xr-x 1 root root 0 2024-01-01 12:00 ./dir/", LineFit::member, 'd', 0, "./dir/", "",
     "0", archiverDate},
    {Layout::archiverPlain, "-rw-r--r-- 1 root root 6 2024-01-01 12:00 ./dir/new\\nline", LineFit::member, '-', 0,
     "./dir/new\\nline", "", "6", archiverDate},
    {Layout::archiverPlain, "lrwxrwxrwx 1 root root 0 2024-01-01 12:00 ./dir/a -> b -> c", LineFit::member, 'l', 0,
     "./dir/a", "b -> c", "0", archiverDate},
    {Layout::archiverPlain, "hrw-r--r-- 1 root root 0 2024-01-01 12:00 ./dir/h link to ./dir/f", LineFit::member, 'h',
     0, "./dir/h", "./dir/f", "0", archiverDate},
    {Layout::archiverPlain, "prw-r--r-- 1 root root 0 2024-01-01 12:00 ./dir/fifo", LineFit::member, 'p', 0,
     "./dir/fifo", "", "0", archiverDate},
    {Layout::archiverPlain, "crw-r--r-- 1 root root 1,3 2024-01-01 12:00 ./dir/null", LineFit::member, 'c', 0,
     "./dir/null", "", "1,3", archiverDate},
    {Layout::archiverPlain, "srwxr-xr-x 1 root root 0 2024-01-01 12:00 ./dir/sock", LineFit::member, 's', 0,
     "./dir/sock", "", "0", archiverDate},
    {Layout::archiverBlockNumbered, "blk 14 brw-r--r-- 1 root root 8,0 2024-01-01 12:00 ./dir/sda", LineFit::member,
     'b', 14, "./dir/sda", "", "8,0", archiverDate},
    {Layout::archiverBlockNumbered, "blk 52 lrwxrwxrwx 1 root root 0 2024-01-01 12:00 ./dir/odd -> odd\\ttarget",
     LineFit::member, 'l', 52, "./dir/odd", "odd\\ttarget", "0", archiverDate},
    {Layout::archiverBlockNumbered,
     "blk 10 -rw-r--r-- 1 root root 1 2024-01-01 12:00 ./dir/bad\xff"
     "byte",
     LineFit::member, '-', 10,
     "./dir/bad\xff"
     "byte",
     "", "1", archiverDate},
    {Layout::gnuTar, "drwxr-xr-x root/root         0 2024-01-01 12:00 ./dir/", LineFit::member, 'd', 0, "./dir/", "",
     "0", archiverDate},
    {Layout::gnuTar, "-rw-r--r-- root/root         1 2024-01-01 12:00  lead", LineFit::member, '-', 0, " lead", "", "1",
     archiverDate},
    {Layout::gnuTar, "-rw-r--r-- root/root         1 2024-01-01 12:00 ./dir/a -> b", LineFit::member, '-', 0,
     "./dir/a -> b", "", "1", archiverDate},
    {Layout::gnuTar, "lrwxrwxrwx root/root         0 2024-01-01 12:00 ./dir/oddlink -> tar\\nget -> x", LineFit::member,
     'l', 0, "./dir/oddlink", "tar\\nget -> x", "0", archiverDate},
    {Layout::gnuTar,
     "hrw-r--r-- root/root         0 2026-12-20 09:30 ./dir/hardlink link to ./dir/file.txt",
     LineFit::member,
     'h',
     0,
     "./dir/hardlink",
     "./dir/file.txt",
     "0",
     {"2026-12-20", "09:30"}},
    {Layout::gnuTar, "prw-r--r-- root/root         0 2024-01-01 12:00 ./dir/fifo", LineFit::member, 'p', 0,
     "./dir/fifo", "", "0", archiverDate},
    {Layout::gnuTar, "crw-r--r-- root/root       1,3 2024-01-01 12:00 ./dir/chardev", LineFit::member, 'c', 0,
     "./dir/chardev", "", "1,3", archiverDate},
    {Layout::gnuTar, "-rw-r--r-- root/root         1 2024-01-01 12:00 ./dir/bad\\377byte\\303\\251", LineFit::member,
     '-', 0, "./dir/bad\\377byte\\303\\251", "", "1", archiverDate},
    {Layout::gnuTar,
     "V--------- 0/0               0 2026-12-25 16:02 Backup Monday--Volume Header--",
     LineFit::record,
     'V',
     0,
     "",
     "",
     "",
     {}},
    {Layout::gnuTarBlockNumbered, "block 16: brw-r--r-- root/root       8,0 2024-01-01 12:00 ./dir/blockdev",
     LineFit::member, 'b', 16, "./dir/blockdev", "", "8,0", archiverDate},
    {Layout::gnuTarBlockNumbered, "block 22: lrwxrwxrwx root/root         0 2024-01-01 12:00 ./dir/symlink -> file.txt",
     LineFit::member, 'l', 22, "./dir/symlink", "file.txt", "0", archiverDate},
    {Layout::gnuTarBlockNumbered, "block 43: -rw-r--r-- root/root         1 2024-01-01 12:00 ./dir/new\\nline",
     LineFit::member, '-', 43, "./dir/new\\nline", "", "1", archiverDate},
    {Layout::gnuTarBlockNumbered, "block 63: ** Block of NULs **", LineFit::record, ' ', 63, "", "", "", {}},
    {Layout::archiverPlain, "?rw-r--r-- 1 root root 1 2024-01-01 12:00 door", LineFit::record, '?', 0, "", "", "", {}},
    {Layout::gnuTarBlockNumbered, "block 70: ** End of File **", LineFit::record, ' ', 70, "", "", "", {}},
    {Layout::bsdtar, "drwxr-xr-x  0 root   root        0 Jan  1  2024 ./dir/", LineFit::member, 'd', 0, "./dir/", "",
     "0", bsdtarYear},
    {Layout::bsdtar, "-rw-r--r--  0 root   root        6 Dec 20 09:30 ./dir/file.txt", LineFit::member, '-', 0,
     "./dir/file.txt", "", "6", bsdtarTime},
    {Layout::bsdtar, "-rw-r--r--  0 root   root        1 Jan  1  2024  lead", LineFit::member, '-', 0, " lead", "", "1",
     bsdtarYear},
    {Layout::bsdtar, "lrwxrwxrwx  0 root   root        0 Jan  1  2024 ./dir/oddlink -> odd\\ttarget", LineFit::member,
     'l', 0, "./dir/oddlink", "odd\\ttarget", "0", bsdtarYear},
    {Layout::bsdtar, "hrw-r--r--  0 root   root        0 Dec 20 09:30 ./dir/hardlink link to ./dir/file.txt",
     LineFit::member, 'h', 0, "./dir/hardlink", "./dir/file.txt", "0", bsdtarTime},
    {Layout::bsdtar, "prw-r--r--  0 root   root        0 Jan  1  2024 ./dir/fifo", LineFit::member, 'p', 0,
     "./dir/fifo", "", "0", bsdtarYear},
    {Layout::bsdtar, "brw-r--r--  0 root   root      8,0 Jan  1  2024 ./dir/blockdev", LineFit::member, 'b', 0,
     "./dir/blockdev", "", "8,0", bsdtarYear},
    {Layout::bsdtar, "-rw-r--r--+ 0 root   root        1 Jan  1  2024 ./dir/bad\\377byte", LineFit::member, '-', 0,
     "./dir/bad\\377byte", "", "1", bsdtarYear},
    // A link line without its separator keeps the whole text as its name.
    {Layout::gnuTar, "lrwxrwxrwx root/root 0 2024-01-01 12:00 ./dir/broken", LineFit::member, 'l', 0, "./dir/broken",
     "", "0", archiverDate},
    // Lines that fit their layout nowhere.
    {Layout::gnuTar, "-rw-r--r-- root/root 1 2024-01-01 12:00", LineFit::none, ' ', 0, "", "", "", {}},
    {Layout::gnuTar, "-rw-r--r-- root/root 1 2024-01-01 12:00 ", LineFit::none, ' ', 0, "", "", "", {}},

    {Layout::gnuTar, "-rw-r--r--x root/root 1 2024-01-01 12:00 x", LineFit::none, ' ', 0, "", "", "", {}},
    {Layout::gnuTar, "xrw-r--r-- root/root 1 2024-01-01 12:00 x", LineFit::none, ' ', 0, "", "", "", {}},
    {Layout::archiverPlain,
     "blk 1 -rw-r--r-- 1 user group 1234 2024-01-01 12:00 b",
     LineFit::none,
     ' ',
     0,
     "",
     "",
     "",
     {}},
    {Layout::archiverBlockNumbered,
     "-rw-r--r-- 1 user group 1234 2024-01-01 12:00 b",
     LineFit::none,
     ' ',
     0,
     "",
     "",
     "",
     {}},
    {Layout::archiverBlockNumbered,
     "blk x1 -rw-r--r-- 1 user group 1234 2024-01-01 12:00 b",
     LineFit::none,
     ' ',
     0,
     "",
     "",
     "",
     {}},
    {Layout::gnuTarBlockNumbered,
     "block 5 -rw-r--r-- root/root 1 2024-01-01 12:00 b",
     LineFit::none,
     ' ',
     0,
     "",
     "",
     "",
     {}},
    {Layout::gnuTarBlockNumbered, "-rw-r--r-- root/root 1 2024-01-01 12:00 b", LineFit::none, ' ', 0, "", "", "", {}},
    {Layout::bsdtar, "-rw-r--r-- root/root 1 2024-01-01 12:00 b", LineFit::none, ' ', 0, "", "", "", {}},
};

// No name generator is given, as the lines hold blanks and slashes that test names may not have;
// GoogleTest numbers the cases.
INSTANTIATE_TEST_SUITE_P(Table, ListingFormatSplitTest, testing::ValuesIn(splitCases));

// The archiver's block-numbered lines split where its block reader has always split them: the type at
// word 3, the name from word 10, whatever separators stand between the words.
TEST(ListingFormat, ArchiverLinesSplitAtTheWordsOfTheirLayout)
{
    // The lines have what a split at single blanks would get wrong: a name with two blanks inside
    // and one at its end, tabs, a vertical tab and a form feed between words, a CR at the end, and
    // a blank before the first word.
    for (const std::string line : {"blk 7 -rw-r--r-- 1 u g 5 2024-01-01 12:00 a  b ",
                                   "blk\t7\v-rw-r--r--\f1 u g 5 "
                                   "2024-01-01 12:00\t\tname\r",
                                   " blk 7 drwxr-xr-x 1 u g 0 2024-01-01 12:00 d/"}) {
        // One place for each word up to the first of the name. The layout counts words from 1 and
        // the array from 0, hence the "- 1" below.
        std::array<std::size_t, blockNumberedLayout.nameWord> starts{};
        // All the words must have been found, or the starts used below would still be 0 and point
        // at the beginning of the line.
        ASSERT_EQ(findWordStarts(line, starts), starts.size());
        const ListingLine split = splitListingLine(line, Layout::archiverBlockNumbered);
        EXPECT_EQ(split.type, line[starts[blockNumberedLayout.typeWord - 1]]) << line;
        // The name's text runs to the end of the line, so it keeps the last blank of "a  b " and
        // the CR of "name\r". Unlike in GNU tar's layout, both tabs before the name count as
        // separators.
        EXPECT_EQ(split.nameText, line.substr(starts[blockNumberedLayout.nameWord - 1])) << line;
        EXPECT_EQ(split.block, 7u) << line;
    }
}

struct DetectionCase
{
    std::string line;
    // Empty when the line is in none of the known layouts.
    std::optional<Layout> layout;
};

void PrintTo(const DetectionCase &c, std::ostream *out)
{
    *out << c.line;
}

class ListingFormatDetectionTest : public testing::TestWithParam<DetectionCase>
{};

// The layout is judged from this one line, without help from the lines around it.
TEST_P(ListingFormatDetectionTest, TellsTheLayoutOfALine)
{
    EXPECT_EQ(layoutOfLine(GetParam().line), GetParam().layout);
}

// The owner's words and the date tell the layouts apart: a link count with two names, "root/root"
// as one word, or a month's name. Seconds since the epoch with "00:00" pass as a date too. The
// block records have to match to the end, so "and more" spoils one, and so does a missing colon
// after the number. In the last row "\x7f" is a literal of its own because the "E" would be read
// as a hex digit, and the s suffix keeps the zero bytes.
const DetectionCase detectionCases[] = {
    {"drwxr-xr-x 1 root root 0 2024-01-01 12:00 ./", Layout::archiverPlain},
    {"crw-r--r-- 1 root root 1,3 253402300800 00:00 null", Layout::archiverPlain},
    {"blk 0 drwxr-xr-x 1 root root 0 2024-01-01 12:00 ./", Layout::archiverBlockNumbered},
    {"V--------- 0/0               0 2026-12-25 16:02 Backup Monday--Volume Header--", Layout::gnuTar},
    {"-rw-r--r-- user/group 1234 2024-01-01 12:00:59 a", Layout::gnuTar},
    {"block 2: drwxr-xr-x root/root         0 2024-01-01 12:00 ./", Layout::gnuTarBlockNumbered},
    {"drwxr-xr-x  0 root   root        0 Jan  1  2024 ./", Layout::bsdtar},
    {"-rw-r--r--  0 root   root        6 Dec 20 09:30 ./dir/file.txt", Layout::bsdtar},
    {"-rw-r--r--+ 2 root   root        6 Feb 29 09:30 a", Layout::bsdtar},
    // Near misses: a damaged date or time, a mode that is none, a missing name, other text.
    {"drwxr-xr-x 1 root root 0 2024-13-01 12:00 ./", std::nullopt},
    {"drwxr-xr-x root/root 0 2024-01-01 12h00 ./", std::nullopt},
    {"drwxr-xr-x root 0 2024-01-01 12:00 ./", std::nullopt},
    {"drwxr-xr-q 1 root root 0 2024-01-01 12:00 ./", std::nullopt},
    {"drwxr-xr-x 1 root root 0 2024-01-01 12:00", std::nullopt},
    {"drwxr-xr-x  0 root   root        0 Jam  1  2024 ./", std::nullopt},
    {"drwxr-xr-x  x root   root        0 Jan  1  2024 ./", std::nullopt},
    {"block 63: ** Block of NULs **", Layout::gnuTarBlockNumbered},
    {"block 0: ** End of File **", Layout::gnuTarBlockNumbered},
    {"block 0: ** End of File ** and more", std::nullopt},
    {"block 0 ** End of File **", std::nullopt},
    {"ftp\t\t21/tcp", std::nullopt},
    {"", std::nullopt},
    {"\x7f"
     "ELF\x02\x01\x01\0\0\0\0\0\0\0\0\0"s,
     std::nullopt},
};

INSTANTIATE_TEST_SUITE_P(Table, ListingFormatDetectionTest, testing::ValuesIn(detectionCases));

TEST(ListingFormat, DevicesCountNothingAndLinksTheirListedSize)
{
    // "1,3" gives size 0 for a device but an unknown size for a regular file, so the type decides
    // how the size word is read. The symbolic link keeps its listed 12.
    const struct
    {
        std::string line;
        EntryKind kind;
        std::uint64_t size;
    } cases[] = {
        {"crw-r--r-- root/root 1,3 2024-01-01 12:00 c", EntryKind::characterDevice, 0},
        {"brw-r--r-- root/root 8,0 2024-01-01 12:00 b", EntryKind::blockDevice, 0},
        {"lrwxrwxrwx root/root 12 2024-01-01 12:00 l -> t", EntryKind::symbolicLink, 12},
        {"hrw-r--r-- root/root 0 2024-01-01 12:00 h link to f", EntryKind::hardLink, 0},
        {"prw-r--r-- root/root 0 2024-01-01 12:00 p", EntryKind::namedPipe, 0},
        {"srwxr-xr-x root/root 0 2024-01-01 12:00 s", EntryKind::socket, 0},
        {"-rw-r--r-- root/root 1,3 2024-01-01 12:00 f", EntryKind::regularFile, unknownSize},
    };
    for (const auto &c : cases) {
        // The last argument, the time around which the listing was made, may be 0 here: GNU tar's
        // dates carry their year, and each row must still give 2024.
        const EntryDetails details = listingEntryDetails(splitListingLine(c.line, Layout::gnuTar), Layout::gnuTar, 0);
        EXPECT_EQ(details.kind, c.kind) << c.line;
        EXPECT_EQ(details.size, c.size) << c.line;
        EXPECT_EQ(details.modified, secondsOf({2024, 1, 1, 12, 0, 0})) << c.line;
    }
}

// bsdtar writes the time without the year for the half year around the listing's making: the year is
// the one nearest to it.
TEST(ListingFormat, BsdtarTimeWithoutYearTakesTheYearNearestToTheListing)
{
    // "Dec 20" seen from 1 March 2027 is 71 days back in 2026 but 294 days ahead in 2027, so 2026
    // is taken. "Jan  5" seen from 25 December 2026 falls in 2027, eleven days later. "Feb 29"
    // needs a leap year: 2028 is about 430 days away and 2024 about 1030, so the search has to
    // reach beyond the neighbouring years. A date that carries its year is taken as written,
    // however far off.
    const struct
    {
        std::string dateWords;
        // The moment from which the distance to each possible year is measured; it matters just
        // for dates without a year.
        WallClockTime listedAround;
        // Empty where the words are no date: a day the month does not have, a day of three digits,
        // a month in lower case or the hour 25.
        std::optional<WallClockTime> modified;
    } cases[] = {
        {"Dec 20 09:30", {2026, 12, 25}, WallClockTime{2026, 12, 20, 9, 30}},
        {"Dec 20 09:30", {2027, 3, 1}, WallClockTime{2026, 12, 20, 9, 30}},
        {"Jan  5 10:00", {2026, 12, 25}, WallClockTime{2027, 1, 5, 10, 0}},
        {"Feb 29 10:00", {2026, 12, 25}, WallClockTime{2028, 2, 29, 10, 0}},
        {"Jan  1  2024", {2026, 12, 25}, WallClockTime{2024, 1, 1}},
        {"Jul  4  1901", {2026, 12, 25}, WallClockTime{1901, 7, 4}},
        {"Feb 30 10:00", {2026, 12, 25}, std::nullopt},
        {"Feb 29  2023", {2026, 12, 25}, std::nullopt},
        {"Jan 001 10:00", {2026, 12, 25}, std::nullopt},
        {"jan  1 10:00", {2026, 12, 25}, std::nullopt},
        {"Jan  1 25:00", {2026, 12, 25}, std::nullopt},
    };
    for (const auto &c : cases) {
        const std::string line = "-rw-r--r--  0 u g 5 " + c.dateWords + " a";
        const ListingLine split = splitListingLine(line, Layout::bsdtar);
        // Even the rows with an impossible date must split as members; the date is judged later,
        // in listingEntryDetails.
        ASSERT_EQ(split.fit, LineFit::member) << line;
        const EntryDetails details = listingEntryDetails(split, Layout::bsdtar, secondsOf(c.listedAround));
        EXPECT_EQ(details.modified, c.modified ? secondsOf(*c.modified) : unknownModified) << line;
        // A date that cannot be read must not cost the entry its size.
        EXPECT_EQ(details.size, 5u) << line;
    }
}

// GNU tar and bsdtar write the escapes of C, the archiver its own; an escape that the layout does not
// write leaves the text as it stands.
TEST(ListingFormat, DecodesTheEscapesOfEachLayout)
{
    // The same escape can mean different things: "\?" is the DEL character for the archiver and
    // plain text for GNU tar, while "\a" is a bell for GNU tar and plain text for the archiver.
    // Octal escapes have three digits, so "\040" is a blank and "\134" a backslash. A lone
    // backslash at the end stays. The raw literals hold the text just as the listing has it, and
    // the s suffix keeps the zero byte that "\000" stands for.
    const struct
    {
        Layout layout;
        std::string text;
        std::string decoded;
    } cases[] = {
        {Layout::gnuTar, R"(a\\b\a\b\f\n\r\t\v)", "a\\b\a\b\f\n\r\t\v"},
        {Layout::gnuTarBlockNumbered, R"(bad\377\376 \303\251 \001\177)", "bad\xff\xfe \xc3\xa9 \x01\x7f"},
        {Layout::bsdtar, R"(tab\there\000end)", "tab\there\0end"s},
        {Layout::gnuTar, R"(what\?)", R"(what\?)"},
        {Layout::gnuTar, R"(dos\path\x)", R"(dos\path\x)"},
        {Layout::bsdtar, "trailing\\", "trailing\\"},
        {Layout::archiverPlain, R"(del\?)", "del\x7f"},
        {Layout::archiverBlockNumbered, R"(bell\a)", R"(bell\a)"},
        {Layout::archiverPlain, R"(lead\040blank\134)", "lead blank\\"},
        {Layout::gnuTar, "no escapes \xff", "no escapes \xff"},
    };
    for (const auto &c : cases) {
        // Each case gets a new buffer, which lives until the decoded name has been compared.
        std::string buffer;
        EXPECT_EQ(decodedListingName(c.text, c.layout, buffer), c.decoded) << c.text;
    }
}

} // namespace
