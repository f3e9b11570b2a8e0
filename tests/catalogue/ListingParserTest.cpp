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
const std::string plainFile = "-rw-r--r-- 1 user group 1234 2024-01-01 12:00 ";
const std::string blockDirectory = "blk 0 " + plainDirectory;
const std::string blockFile = "blk 1 " + plainFile;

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
    void TearDown() override { clearCatalogue(); }
};

TEST_P(ListingParserFileTest, ReadsBothLayouts)
{
    std::ifstream input(std::string(KOBRANT_TEST_DATA) + "/" + GetParam(), std::ios::binary);
    ASSERT_TRUE(input.is_open());
    clearCatalogue();
    parseCatalogue(input);
    EXPECT_EQ(catalogueListing(), (Paths{"./", "./tmp/", "doc/", "doc/a b\\c.txt", "doc/guide.txt", "src/", "src/lib/",
                                         "src/lib/util.c", "src/Main.C", "src/main.c", "src/my notes.txt ", "README"}));
}

INSTANTIATE_TEST_SUITE_P(Fixtures, ListingParserFileTest, testing::Values("block.dir", "plain.dir"));

TEST(ListingParserFiles, FirstLineChoosesTheLayoutOfEveryLine)
{
    std::ifstream input(std::string(KOBRANT_TEST_DATA) + "/mixed.dir", std::ios::binary);
    ASSERT_TRUE(input.is_open());
    clearCatalogue();
    parseCatalogue(input);
    EXPECT_EQ(catalogueListing(), Paths{"src/"});
    clearCatalogue();
}

TEST(ListingParserFiles, EmptyFileGivesAnEmptyCatalogue)
{
    std::ifstream input(std::string(KOBRANT_TEST_DATA) + "/empty.dir", std::ios::binary);
    ASSERT_TRUE(input.is_open());
    addFilePath("left/over");
    clearCatalogue();
    parseCatalogue(input);
    EXPECT_TRUE(catalogueListing().empty());
}

struct ParseCase
{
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

const std::string longName(600, 'n');

const ParseCase parseCases[] = {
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
    {"OtherTypesIgnored",
     "lrwxrwxrwx 1 user group 0 2024-01-01 12:00 l -> x\r\nhrw-r--r-- 1 user group 0 2024-01-01 12:00 h\r\n"
     "crw-r--r-- 1 user group 0 2024-01-01 12:00 c\r\nV--------- 0 0 0 0 2024-01-01 12:00 label\r\n",
     {}},
    {"LinesWithoutANameWordIgnored", "-rw-r--r-- 1 user group 0 2024-01-01 12:00\r\n  -\r\nd\r\n\r\n   \r\n", {}},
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
     "BLK 0 " + plainDirectory + "src/\r\n" + "blk\t0 " + plainFile + "a\r\n",
     {}},
    {"PlainFirstLineMakesBlockLinesPlain", plainFile + "a\r\n" + blockFile + "b\r\n", {"a"}},
    {"BlockFirstLineShorterThanItsPrefix", "blk\r\n" + plainFile + "a\r\n", {"a"}},
};

INSTANTIATE_TEST_SUITE_P(Table, ListingParserTest, testing::ValuesIn(parseCases),
                         [](const testing::TestParamInfo<ParseCase> &info) { return info.param.label; });

// Lines are read whole: a line of exactly 1 MiB is filed, one byte more and it is skipped as a whole.
TEST(ListingParserLongLines, SkipsOnlyLinesOverOneMebibyte)
{
    const std::size_t limit = 1024 * 1024;
    const std::string fits = plainFile + "fits/" + std::string(limit - plainFile.size() - 5, 'x');
    const std::string tooLong = plainFile + "long/" + std::string(limit - plainFile.size() - 4, 'x');
    ASSERT_EQ(fits.size(), limit);

    const Paths paths = parsed(fits + "\r\n" + tooLong + "\r\n" + plainFile + "after\r\n" + tooLong);
    ASSERT_EQ(paths.size(), 3u);
    EXPECT_EQ(paths[0], "fits/");
    EXPECT_EQ(paths[1].size(), limit - plainFile.size());
    EXPECT_EQ(paths[2], "after");
    clearCatalogue();
}

TEST(ListingParserLongLines, OverlongFirstLineStillChoosesTheLayout)
{
    const std::string first = blockFile + std::string(2 * 1024 * 1024, 'x');
    EXPECT_EQ(parsed(first + "\n" + blockFile + "a\n" + plainFile + "b\n"), Paths{"a"});
    clearCatalogue();
}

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
    for (int i = 299; i >= 100; --i) {
        const std::string directory = "d" + std::to_string(i) + "/";
        text += plainDirectory + directory + "\r\n" + plainFile + directory + "f\r\n";
        text += plainFile + "d" + std::to_string(i + 1) + "/g\r\n";
    }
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
