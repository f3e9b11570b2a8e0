/*
 * Feeds listing texts to parseCatalogue, from fixture files and from strings built here, and
 * compares the paths filed, the layout chosen and the count of skipped lines with what is
 * expected. The catalogue is shared state that outlives a read, so a test clears it before reading
 * and again at its end, by hand or in a fixture's TearDown; entries left over would turn up in the
 * next test's list. The table of texts is read a second time with a LeftDirectoryKeeper, which
 * takes directories out during the read and gives them back, and must end in the same catalogue.
 */
#include "catalogue/ListingParser.h"

#include "tests/catalogue/CatalogueListing.h"

#include <gtest/gtest.h>

#include <fstream>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace std::string_literals;
using Paths = std::vector<std::string>;

// The leading words of a plain line; a block-numbered line has "blk N " in front of them.
const std::string plainDirectory = "drwxr-xr-x 1 user group 0 2024-01-01 12:00 ";
// The size matters: directory sums checked further down are multiples of 1234.
const std::string plainFile = "-rw-r--r-- 1 user group 1234 2024-01-01 12:00 ";
// Globals of one source file are initialised from top to bottom, so these two have to stay below
// the plain strings they copy.
const std::string blockDirectory = "blk 0 " + plainDirectory;
const std::string blockFile = "blk 1 " + plainFile;

// Leaves the catalogue filled, so the caller has to clear it, in a TearDown or as its last step.
Paths parsed(const std::string &text)
{
    clearCatalogue();
    std::istringstream input(text);
    parseCatalogue(input);
    return catalogueListing();
}

class ListingParserFileTest : public testing::TestWithParam<const char *>
{
protected:
    // Runs after a failed ASSERT too, which leaves the test body early, so the next test still
    // starts from an empty catalogue.
    void TearDown() override { clearCatalogue(); }
};

// A file that does not open is reported with EXPECT, because ASSERT returns without a value and
// does not compile in a function that returns one. The catalogue stays filled for the caller to
// compare.
CatalogueReading parseFixture(const std::string &name)
{
    // Binary mode keeps line ends and odd bytes as they are in the file on platforms whose text
    // mode would change them.
    std::ifstream input(std::string(KOBRANT_TEST_DATA) + "/" + name, std::ios::binary);
    EXPECT_TRUE(input.is_open()) << name;
    clearCatalogue();
    return parseCatalogue(input);
}

TEST_P(ListingParserFileTest, ReadsBothLayouts)
{
    EXPECT_TRUE(parseFixture(GetParam()).isCatalogue);
    // Both fixtures have to give this one list. A mark after a name tells its kind, with the
    // target behind a link; subdirectories come before the files beside them, so README of the top
    // level stands last.
    EXPECT_EQ(catalogueEntries(),
              (Paths{"./", "./tmp/", "doc/", "doc/a b\\c.txt -", "doc/guide.txt -", "src/", "src/lib/",
                     "src/lib/util.c -", "src/hard h -> src/main.c", "src/link l -> main.c", "src/Main.C -",
                     "src/main.c -", "src/my notes.txt  -", "README -"}));
}

INSTANTIATE_TEST_SUITE_P(Fixtures, ListingParserFileTest, testing::Values("block.dir", "plain.dir"));

struct RealListing
{
    const char *file;
    CatalogueLayout layout;
};

// GoogleTest finds this overload through the namespace of its argument and prints the parameter
// with it; without it a failure would show the struct as raw bytes.
void PrintTo(const RealListing &listing, std::ostream *out)
{
    *out << listing.file;
}

class ListingParserRealListingTest : public testing::TestWithParam<RealListing>
{
protected:
    void TearDown() override { clearCatalogue(); }
};

// Listings that the archiver, GNU tar 1.34 and bsdtar 3.6 wrote of one tree, from gnu, ustar and pax
// archives and in the C and a UTF-8 locale: every member kind but sockets (which neither tar archives),
// a name over 100 bytes, names with a line feed, a tab, a backslash, a byte that is no UTF-8, a leading
// blank and " -> " in them, GNU tar's volume label. Each gives the same catalogue.
TEST_P(ListingParserRealListingTest, ReadsEveryMemberOfTheListing)
{
    const CatalogueReading reading = parseFixture(GetParam().file);
    EXPECT_TRUE(reading.isCatalogue);
    EXPECT_EQ(reading.layout, GetParam().layout);
    EXPECT_EQ(reading.skippedLines, 0u);
    // The file below it has a path of 6 + 60 + 1 + 50 + 4 = 121 bytes.
    const std::string longDirectory = "./dir/" + std::string(60, 'L') + "/";
    // "./dir/a -> b" is a regular file whose name holds the arrow, not a link. The literal with
    // \xff is split because a hex escape takes in all hex digits after it, and the b of "byte" is
    // one.
    EXPECT_EQ(catalogueEntries(),
              (Paths{"./", "./dir/", longDirectory, longDirectory + std::string(50, 'M') + ".txt -", "./dir/a -> b -",
                     "./dir/back\\slash -",
                     "./dir/bad\xff"
                     "byte -",
                     "./dir/blockdev b", "./dir/chardev c", "./dir/fifo p", "./dir/file.txt -",
                     "./dir/hardlink h -> ./dir/file.txt", "./dir/new\nline -", "./dir/oddlink l -> odd\ttarget",
                     "./dir/symlink l -> file.txt", "./dir/tab\there -", "./dir/\xc3\xa9 -", "./ lead -"}));
    const CatalogueDirectory *dir = findDirectory("./dir/");
    // Stops the test here on null, as the next lines read through the pointer.
    ASSERT_NE(dir, nullptr);
    EXPECT_EQ(dir->details.size, 13u); // the devices count 0, the links their listed 0
    // 13 members lie in ./dir/ itself, links, devices and the fifo included, and one in the long
    // directory below it.
    EXPECT_EQ(dir->filesBelow, 14u);
}

INSTANTIATE_TEST_SUITE_P(Fixtures, ListingParserRealListingTest,
                         testing::Values(RealListing{"tarexe-t.dir", CatalogueLayout::archiverPlain},
                                         RealListing{"tarexe-tR.dir", CatalogueLayout::archiverBlockNumbered},
                                         RealListing{"gnu-tv.dir", CatalogueLayout::gnuTar},
                                         RealListing{"gnu-tvR.dir", CatalogueLayout::gnuTarBlockNumbered},
                                         RealListing{"gnu-cvvR.dir", CatalogueLayout::gnuTarBlockNumbered},
                                         RealListing{"bsdtar-tv.dir", CatalogueLayout::bsdtar}));

TEST(ListingParserFiles, FirstLineChoosesTheLayoutOfEveryLine)
{
    const CatalogueReading reading = parseFixture("mixed.dir");
    EXPECT_EQ(catalogueListing(), Paths{"src/"});
    EXPECT_EQ(reading.skippedLines, 13u);
    clearCatalogue();
}

// What is no catalogue is not read: the catalogue stays as it was, and the caller's step before
// filing never runs.
TEST(ListingParserDetection, RefusesWhatIsNoCatalogue)
{
    // A block of zeros with the name at 0, the mode at 100 and the magic at 257, where a tar
    // header has them.
    std::string tarHeader(1024, '\0');
    tarHeader.replace(0, 14, "./dir/file.txt");
    tarHeader.replace(100, 8, "0000644");
    tarHeader.replace(257, 8, "ustar  ");
    // The title and the numbers 1 to 7 make eight lines that fit no layout, so the member line is
    // the ninth and comes one too late. With seven odd lines, as in the next test, it is still
    // found.
    const std::string eightOddLines = "title\n1\n2\n3\n4\n5\n6\n7\n" + plainFile + "late\n";
    const struct
    {
        const char *label;
        // A std::string, since a char pointer would end the binary text at its first zero byte;
        // the s suffix on that literal keeps the zeros in.
        std::string text;
    } cases[] = {
        {"empty", ""},
        {"blank lines", "\n  \r\n\t\n"},
        {"binary", "\x7f"
                   "ELF\x02\x01\x01\0\0\0\0\0\n\0\0\x3e\0\x01\n\0\0\0\x10\x61\0\0\0\0\0\n"s},
        {"a tar archive", tarHeader},
        {"a tar archive of a catalogue", tarHeader + "\n" + plainDirectory + "src/\n" + plainFile + "src/a.c\n"},
        {"services", "# Network services\ntcpmux\t\t1/tcp\nftp\t\t21/tcp\nssh\t\t22/tcp\n"},
        {"a catalogue line too late", eightOddLines},
        {"a line too long", std::string(2 * 1024 * 1024, 'x')},
    };
    for (const auto &c : cases) {
        clearCatalogue();
        // An entry is filed first because an empty catalogue could not show whether a refused text
        // had cleared it.
        addFilePath("kept/file");
        bool filing = false;
        std::istringstream input(c.text);
        const CatalogueReading reading = parseCatalogue(input, [&] { filing = true; });
        EXPECT_FALSE(reading.isCatalogue) << c.label;
        EXPECT_FALSE(filing) << c.label;
        EXPECT_EQ(catalogueListing(), (Paths{"kept/", "kept/file"})) << c.label;
    }
    clearCatalogue();
}

// The first line that fits a layout, among the first eight that are not blank, chooses it; the odd
// lines before it are skipped and counted.
TEST(ListingParserDetection, LinesBeforeTheFirstMemberAreSkipped)
{
    // Unlike plainFile, this has owner and group in one word with a slash and no number after the
    // mode.
    const std::string gnuFile = "-rw-r--r-- root/root 5 2024-01-01 12:00 ";
    // The blank line after the title is not counted, so that case skips 1. The volume label and
    // the "Block of NULs" line choose a layout although they file nothing, and count as 0 skipped;
    // the latter makes a catalogue without entries. Day 99 is no date, so the damaged member fits
    // no layout and the line after it chooses.
    const struct
    {
        const char *label;
        std::string text;
        CatalogueLayout layout;
        std::size_t skipped;
        Paths entries;
    } cases[] = {
        {"a title", "Backup of Monday\n\n" + gnuFile + "a\n", CatalogueLayout::gnuTar, 1, {"a -"}},
        {"seven odd lines",
         "1\n2\n3\n4\n5\n6\n7\n" + blockFile + "a\n",
         CatalogueLayout::archiverBlockNumbered,
         7,
         {"a -"}},
        {"a directory line first",
         plainDirectory + "d/\n" + plainFile + "d/a\n",
         CatalogueLayout::archiverPlain,
         0,
         {"d/", "d/a -"}},
        {"a volume label first",
         "V--------- 0/0 0 2026-12-25 16:02 Monday--Volume Header--\n" + gnuFile + "a\n",
         CatalogueLayout::gnuTar,
         0,
         {"a -"}},
        {"an empty archive's", "block 0: ** Block of NULs **\n", CatalogueLayout::gnuTarBlockNumbered, 0, {}},
        {"a damaged first member",
         "-rw-r--r-- root/root 5 2024-01-99 12:00 bad\n" + gnuFile + "a\n",
         CatalogueLayout::gnuTar,
         1,
         {"a -"}},
    };
    for (const auto &c : cases) {
        clearCatalogue();
        std::istringstream input(c.text);
        const CatalogueReading reading = parseCatalogue(input);
        EXPECT_TRUE(reading.isCatalogue) << c.label;
        EXPECT_EQ(reading.layout, c.layout) << c.label;
        EXPECT_EQ(reading.skippedLines, c.skipped) << c.label;
        EXPECT_EQ(catalogueEntries(), c.entries) << c.label;
    }
    clearCatalogue();
}

// Inside a catalogue, a line that fits its layout nowhere is skipped and counted; a blank line, and a
// line of the layout that is no member, are neither.
TEST(ListingParserDetection, CountsTheLinesThatFitNowhere)
{
    const std::string gnuFile = "block 1: -rw-r--r-- root/root 5 2024-01-01 12:00 ";
    std::istringstream input(gnuFile + "a\n" + "garbage\n" + "\n" + blockFile + "archiver\n" +
                             "block 2: -rw-r--r-- root/root 5 2024-01-01 12:00\n" + std::string(1024 * 1024 + 1, 'x') +
                             "\n" + "block 3: V--------- 0/0 0 2026-12-25 16:02 label--Volume Header--\n" + gnuFile +
                             " b\n" + "block 9: ** Block of NULs **\n");
    const CatalogueReading reading = parseCatalogue(input);
    EXPECT_TRUE(reading.isCatalogue);
    // The four are "garbage", the archiver's line, the block 2 line that ends before a name, and
    // the line one byte over 1 MiB. The blank line, the volume label and the end blocks are not
    // counted.
    EXPECT_EQ(reading.skippedLines, 4u);
    // One blank ends the time, and a second one belongs to the name, so " b" keeps it and sorts
    // before "a".
    EXPECT_EQ(catalogueEntries(), (Paths{" b -", "a -"}));
    clearCatalogue();
}

struct ParseCase
{
    // Becomes the name of the test, so it has to be unique and may hold only letters, digits and
    // underscores.
    const char *label;
    std::string text;
    Paths expected;
};

void PrintTo(const ParseCase &c, std::ostream *out)
{
    *out << c.label;
}

class ListingParserTest : public testing::TestWithParam<ParseCase>
{
protected:
    void TearDown() override { clearCatalogue(); }
};

TEST_P(ListingParserTest, FilesTheCatalogue)
{
    EXPECT_EQ(parsed(GetParam().text), GetParam().expected);
}

// Keeps the directories a read leaves, and what each held when it was left.
class KeptDirectories : public LeftDirectoryKeeper
{
public:
    // With 0 every directory that is left comes to keep; with a larger number the small ones may
    // stay inside their parent.
    explicit KeptDirectories(std::size_t fewestEntries = 0) : LeftDirectoryKeeper(fewestEntries) {}

    // The path and the listing are read before left is moved into kept, which has to be the last
    // step because a moved-from directory can no longer be relied on. The three vectors grow
    // together, so one index means the same directory in all of them.
    void keep(LeftDirectory &&left) override
    {
        std::vector<std::string> listing;
        appendListing(left.directory, left.path, listing);
        keptPaths.push_back(left.path);
        keptListings.push_back(std::move(listing));
        kept.push_back(std::move(left));
    }
    // Copies, so that what was kept can be looked at after the read.
    std::vector<LeftDirectory> giveBack() override { return kept; }

    std::vector<LeftDirectory> kept;
    Paths keptPaths;
    std::vector<Paths> keptListings;
};

// Reads the text once without a keeper and once with one. The keeper takes every directory it is
// offered, so the texts that come back to a directory already left test that old and new entries
// are joined.
TEST_P(ListingParserTest, DirectoriesLeftAndFiledBackGiveTheSameCatalogue)
{
    clearCatalogue();
    std::istringstream plain(GetParam().text);
    const CatalogueReading without = parseCatalogue(plain);
    // Copied out now, because the catalogue is cleared for the second read.
    const Paths whole = catalogueDetails();
    clearCatalogue();
    std::istringstream input(GetParam().text);
    KeptDirectories keeper;
    const CatalogueReading with = parseCatalogue(input, {}, {}, &keeper);
    EXPECT_EQ(with.isCatalogue, without.isCatalogue);
    EXPECT_EQ(with.skippedLines, without.skippedLines);
    EXPECT_EQ(catalogueDetails(), whole);
}

const std::string longName(600, 'n');

// Date and size differ from the plain lines, so that when a path is listed twice the later line
// can be told from the earlier one.
const std::string laterDirectory = "drwxr-xr-x 1 user group 0 2025-06-01 08:30 ";
const std::string laterFile = "-rw-r--r-- 1 user group 99 2025-06-01 08:30 ";

// Some cases traced: separators before the first word end up in front of the name, so " \t" and
// "lead" give " \tlead". An escaped slash divides the path like a plain one, so d\057f files f in
// d/. One unknown escape such as \q leaves the whole name as written, its \t too. Of "two\r\r\n"
// only the last CR goes with the line feed. A line "blk" alone chooses no layout, so the plain
// line after it does. The table copies longName and the line prefixes when it is initialised and
// has to stay below them.
const ParseCase parseCases[] = {
    {"DirectoriesComeBackLater",
     plainDirectory + "a/\r\n" + plainFile + "a/x\r\n" + plainDirectory + "a/b/\r\n" + plainFile + "a/b/y\r\n" +
         plainDirectory + "c/\r\n" + plainFile + "c/z\r\n" + laterFile + "a/x\r\n" + laterFile + "a/w\r\n" +
         laterDirectory + "a/b/\r\n" + laterFile + "a/b/v\r\n" + laterDirectory + "a/\r\n" + plainFile + "top\r\n" +
         laterFile + "c/z\r\n" + "lrwxrwxrwx 1 user group 0 2024-01-01 12:00 a/b/l -> t\r\n" +
         "lrwxrwxrwx 1 user group 0 2024-01-01 12:00 c/l -> u\r\n" + plainDirectory + "c/d/\r\n" +
         "lrwxrwxrwx 1 user group 0 2024-01-01 12:00 a/b/l -> other\r\n",
     {"a/", "a/b/", "a/b/l", "a/b/v", "a/b/y", "a/w", "a/x", "c/", "c/d/", "c/l", "c/z", "top"}},
    {"FilesBeforeTheirDirectoryLineComeBack",
     plainFile + "a/b/f\r\n" + plainFile + "e/g\r\n" + laterDirectory + "a/b/\r\n" + plainDirectory + "a/\r\n" +
         plainFile + "a/b/c/d/h\r\n" + plainFile + "a/i\r\n" + plainFile + "a/b/c/j\r\n",
     {"a/", "a/b/", "a/b/c/", "a/b/c/d/", "a/b/c/d/h", "a/b/c/j", "a/b/f", "a/i", "e/", "e/g"}},
    {"DotDirectoryIgnoredDotSrcKept",
     plainDirectory + "./\r\n" + plainDirectory + "./src/\r\n" + plainFile + "./src/a\r\n",
     {"./", "./src/", "./src/a"}},
    {"InnerAndTrailingBlanksKept",
     plainFile + "my  notes.txt \r\n" + plainFile + "tab\tin name\r\n",
     {"my  notes.txt ", "tab\tin name"}},
    {"RunsOfSeparatorsBetweenWords",
     "-rw-r--r--\t1  user\x0Bgroup\x0C"
     "0 2024-01-01\r12:00   a.c\r\n",
     {"a.c"}},
    {"SeparatorsBeforeWordOneStayInFront", " \t" + plainFile + "lead\r\n", {" \tlead"}},
    {"NameWithoutSlashGoesToTheRootAndResetsTheCache",
     plainDirectory + "src/\r\n" + plainFile + "src/a.c\r\n" + plainFile + "top.c\r\n" + plainFile + "src/b.c\r\n",
     {"src/", "src/a.c", "src/b.c", "top.c"}},
    {"FileBeforeItsDirectoryLine",
     plainFile + "doc/guide.txt\r\n" + plainDirectory + "doc/\r\n",
     {"doc/", "doc/guide.txt"}},
    {"FilesOfADirectoryAfterItsSubdirectory",
     plainDirectory + "a/\r\n" + plainDirectory + "a/b/\r\n" + plainFile + "a/b/x\r\n" + plainFile + "a/y\r\n",
     {"a/", "a/b/", "a/b/x", "a/y"}},
    {"NamesThatDifferOnlyInCase",
     plainDirectory + "Src/\r\n" + plainFile + "src/Main.c\r\n" + plainFile + "SRC/main.C\r\n" + plainDirectory +
         "src/\r\n" + plainFile + "README\r\n" + plainFile + "readme\r\n",
     {"SRC/", "SRC/main.C", "Src/", "src/", "src/Main.c", "README", "readme"}},
    {"DirectoryLineWithoutSlashIsTopLevel", plainDirectory + "bin\r\n" + plainFile + "bin/ls\r\n", {"bin/", "bin/ls"}},
    {"EveryMemberKindFiledVolumeLabelNot",
     "lrwxrwxrwx 1 user group 0 2024-01-01 12:00 l -> x\r\nhrw-r--r-- 1 user group 0 2024-01-01 12:00 h\r\n"
     "crw-r--r-- 1 user group 0 2024-01-01 12:00 c\r\nV--------- 0 0 0 0 2024-01-01 12:00 label\r\n"
     "prw-r--r-- 1 user group 0 2024-01-01 12:00 p\r\nsrw-r--r-- 1 user group 0 2024-01-01 12:00 s\r\n",
     {"c", "h", "l", "p", "s"}},
    {"LinesWithoutANameWordIgnored",
     plainFile + "a\r\n-rw-r--r-- 1 user group 0 2024-01-01 12:00\r\n  -\r\nd\r\n\r\n   \r\n",
     {"a"}},
    {"RegularFileNameEndingInSlashIgnored", plainFile + "dir/\r\n" + plainFile + "/\r\n", {}},
    {"EscapedNamesDecoded",
     plainFile + "a\\040b\r\n" + plainFile + "x\\134y\r\n" + plainFile + "d\\057f\r\n",
     {"d/", "d/f", "a b", "x\\y"}},
    {"EscapedDirectoryAndCache",
     plainDirectory + "my\\040dir/\r\n" + plainFile + "my dir/f\r\n",
     {"my dir/", "my dir/f"}},
    {"FailedDecodingFilesTheNameAsWritten",
     plainFile + "odd\\qname\\t\r\n" + plainFile + "end\\\r\n",
     {"end\\", "odd\\qname\\t"}},
    {"CarriageReturnOnlyBeforeLineFeedEndsALine",
     plainFile + "crlf\r\n" + plainFile + "lf\n" + plainFile + "two\r\r\n" + plainFile + "last\r",
     {"crlf", "last\r", "lf", "two\r"}},
    {"LastLineWithoutLineEnd", plainFile + "a\r\n" + plainFile + "b", {"a", "b"}},
    {"ZeroByteIsPartOfTheName",
     plainFile + "a\0b\r\n"s + "-rw-r--r-- 1 us\0er group 0 2024-01-01 12:00 c\r\n"s,
     {"a\0b"s, "c"}},
    {"SixHundredCharacterName", plainFile + "dir/" + longName + "\r\n", {"dir/", "dir/" + longName}},
    {"BlockNumbered",
     blockDirectory + "src/\r\n" + blockFile + "src/a.c\r\n" + "blk 2 V--------- 0 0 0 0 0 0 0 vol\r\n",
     {"src/", "src/a.c"}},
    {"BlockNumberedNeedsTheExactFirstWord",
     "BLK 0 " + plainDirectory + "src/\r\n" + "blk\t0 " + plainFile + "a\r\n" + "Blk 1 " + plainFile + "b\r\n",
     {"a"}},
    {"PlainFirstLineMakesBlockLinesPlain", plainFile + "a\r\n" + blockFile + "b\r\n", {"a"}},
    {"BlockFirstLineShorterThanItsPrefix", "blk\r\n" + plainFile + "a\r\n", {"a"}},
};

// Names the tests by label; without the function GoogleTest would number them.
INSTANTIATE_TEST_SUITE_P(Table, ListingParserTest, testing::ValuesIn(parseCases),
                         [](const testing::TestParamInfo<ParseCase> &info) { return info.param.label; });

// Lines are read whole: a line of exactly 1 MiB is filed, one byte more and it is skipped as a whole.
TEST(ListingParserLongLines, SkipsOnlyLinesOverOneMebibyte)
{
    const std::size_t limit = 1024 * 1024;
    // "fits/" takes 5 bytes, so prefix, directory and x's add up to the limit; tooLong takes off
    // only 4 and is one byte longer. The line end does not count, as fits is filed with CR LF
    // behind it.
    const std::string fits = plainFile + "fits/" + std::string(limit - plainFile.size() - 5, 'x');
    const std::string tooLong = plainFile + "long/" + std::string(limit - plainFile.size() - 4, 'x');
    ASSERT_EQ(fits.size(), limit);

    // The too long line comes twice: once in the middle, where "after" shows that reading goes on
    // at the next line, and once at the end without a line end.
    const Paths paths = parsed(fits + "\r\n" + tooLong + "\r\n" + plainFile + "after\r\n" + tooLong);
    ASSERT_EQ(paths.size(), 3u);
    EXPECT_EQ(paths[0], "fits/");
    EXPECT_EQ(paths[1].size(), limit - plainFile.size());
    EXPECT_EQ(paths[2], "after");
    clearCatalogue();
}

TEST(ListingParserLongLines, OverlongFirstLineStillChoosesTheLayout)
{
    // The line itself is not filed, but its beginning fits the block-numbered layout, so "a" is
    // filed and the plain line "b" is not.
    const std::string first = blockFile + std::string(2 * 1024 * 1024, 'x');
    EXPECT_EQ(parsed(first + "\n" + blockFile + "a\n" + plainFile + "b\n"), Paths{"a"});
    clearCatalogue();
}

// A listing in the archiver's order leaves each directory once, whole, innermost first; the
// directory the read ends in is never left. A keeper of larger directories only leaves the small
// ones inside the directory above them, unless they lie at the top.
TEST(ListingParserState, KeepsEachDirectoryWhenTheListingLeavesIt)
{
    struct Case
    {
        std::size_t fewestEntries;
        Paths paths;
        std::vector<Paths> listings;
        std::uint64_t sizeOfA;
    };
    // With 0, a/b/ is taken out first, so a/ is left with f and h, 2 * 1234 = 2468. With 3, a/b/
    // holds too little and stays in a/, which then counts f, g and h, 3 * 1234 = 3702. e/ is small
    // as well but lies at the top, so it is kept in both cases.
    const Case cases[] = {
        {0, {"a/b/", "a/", "e/"}, {{"a/b/g"}, {"a/c/", "a/c/d/", "a/c/d/h", "a/f"}, {"e/i"}}, 2468},
        {3, {"a/", "e/"}, {{"a/b/", "a/b/g", "a/c/", "a/c/d/", "a/c/d/h", "a/f"}, {"e/i"}}, 3702},
    };
    for (const Case &c : cases) {
        clearCatalogue();
        std::istringstream input(plainDirectory + "a/\r\n" + plainFile + "a/f\r\n" + plainDirectory + "a/b/\r\n" +
                                 plainFile + "a/b/g\r\n" + plainDirectory + "a/c/\r\n" + plainDirectory + "a/c/d/\r\n" +
                                 plainFile + "a/c/d/h\r\n" + plainDirectory + "e/\r\n" + plainFile + "e/i\r\n" +
                                 plainFile + "r\r\n" + plainDirectory + "k/\r\n");
        KeptDirectories keeper(c.fewestEntries);
        parseCatalogue(input, {}, {}, &keeper);
        EXPECT_EQ(keeper.keptPaths, c.paths);
        EXPECT_EQ(keeper.keptListings, c.listings);
        ASSERT_EQ(keeper.kept.size(), c.paths.size());
        // a/ is the last but one in both cases: index 1 of three, index 0 of two.
        EXPECT_EQ(keeper.kept[c.paths.size() - 2].directory.details.size, c.sizeOfA);
        // By the time parseCatalogue returns, what the keeper gave back is filed again, so both
        // cases end in the full list.
        EXPECT_EQ(catalogueListing(),
                  (Paths{"a/", "a/b/", "a/b/g", "a/c/", "a/c/d/", "a/c/d/h", "a/f", "e/", "e/i", "k/", "r"}));
    }
    clearCatalogue();
}

// parseCatalogue adds to the catalogue and does not empty it, which is why the helpers above clear
// it first.
TEST(ListingParserState, ParsesIntoWhatTheCatalogueHolds)
{
    clearCatalogue();
    addFilePath("kept/file");
    std::istringstream input(plainFile + "kept/other\r\n");
    parseCatalogue(input);
    EXPECT_EQ(catalogueListing(), (Paths{"kept/", "kept/file", "kept/other"}));
    clearCatalogue();
}

// Directories that sort before the one the parse touched last move it inside their set; every file
// must still land in its own directory.
TEST(ListingParserState, DirectoriesArrivingInDescendingOrder)
{
    std::string text;
    Paths expected;
    // Round 299 files d299/ and d299/f, then d300/g, a step back up; round 298 goes down to d298/
    // and returns to d299/g. The read so keeps switching between a new directory in front and the
    // one before it. Three digits throughout make text order the same as number order.
    for (int i = 299; i >= 100; --i) {
        const std::string directory = "d" + std::to_string(i) + "/";
        text += plainDirectory + directory + "\r\n" + plainFile + directory + "f\r\n";
        text += plainFile + "d" + std::to_string(i + 1) + "/g\r\n";
    }
    // d300 has no directory line and holds only g, d100 holds only f, and those between hold both.
    for (int i = 100; i <= 300; ++i) {
        const std::string directory = "d" + std::to_string(i) + "/";
        expected.push_back(directory);
        if (i < 300)
            expected.push_back(directory + "f");
        if (i > 100)
            expected.push_back(directory + "g");
    }
    EXPECT_EQ(parsed(text), expected);
    clearCatalogue();
}

} // namespace
