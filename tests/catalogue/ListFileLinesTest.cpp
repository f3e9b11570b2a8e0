/*
 * Checks that names written into a list file read back unchanged, and that a listed name finds its
 * entry in the catalogue. appendFileLine and appendDirectoryLine write lines ending in CR LF,
 * nameOfListLine undoes the escapes, and entryOfListedName looks the name up in the global
 * catalogue, which the fixture fills and clears.
 */
#include "catalogue/ListFileLines.h"

#include "catalogue/Catalogue.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

// The line as the reader sees it: the LF taken off, the CR left for nameOfListLine.
std::string withoutLineFeed(std::string line)
{
    // The line must have at least two characters, or substr throws.
    EXPECT_EQ(line.substr(line.size() - 2), "\r\n");
    line.pop_back();
    return line;
}

TEST(ListFileLinesTest, EveryNameReadsBackAsItWasWritten)
{
    // "\\n is no escape" holds a real backslash before an "n", which must not come back as a line
    // feed. The "e" stands in a literal of its own because "\xdf" would take it in as another hex
    // digit.
    const std::string names[] = {
        "plain.txt",
        "with space",
        "back\\slash",
        "line\nfeed",
        "carriage\rreturn",
        "trailing\\",
        "\\n is no escape",
        "Gr\xfc\xdf"
        "e",
        "\\\\",
        "tab\tand \\t",
    };
    for (const std::string &name : names) {
        std::string line;
        appendFileLine(line, "dir/", name);
        // A line feed inside a name has to be escaped, or the name would spread over two lines.
        EXPECT_EQ(line.find('\n'), line.size() - 1) << name;
        EXPECT_EQ(nameOfListLine(withoutLineFeed(line)), "dir/" + name) << name;
    }
}

// An unknown escape such as "\x" stays as it is. listedName drops slashes at both ends, so "///"
// leaves nothing.
TEST(ListFileLinesTest, ReadsLinesOfOtherWritersAsTheArchiverDoes)
{
    EXPECT_EQ(nameOfListLine("lf/only"), "lf/only");
    EXPECT_EQ(nameOfListLine("a\\x/b\r"), "a\\x/b");
    EXPECT_EQ(nameOfListLine("c\\nd"), "c\nd");
    EXPECT_EQ(listedName("//srv/data//"), "srv/data");
    EXPECT_EQ(listedName("///"), "");
}

TEST(ListFileLinesTest, DirectoryLinesLoseTheirTrailingSlashes)
{
    std::string line;
    appendDirectoryLine(line, "src/lib//");
    EXPECT_EQ(line, "src/lib\r\n");
}

class ListedEntryTest : public testing::Test
{
protected:
    void SetUp() override
    {
        addFilePath("src/lib/util.c");
        addFilePath("docs/readme");
        createDirectoryPath("docs/readme.d/");
        computeDirectoryTotals();
    }
    void TearDown() override { clearCatalogue(); }

    static std::optional<std::string> pathOf(std::string_view name)
    {
        const std::optional<CatalogueEntry> entry = entryOfListedName(name);
        if (!entry)
            return std::nullopt;
        return entryPath(*entry);
    }
};

// Names are matched whole and by case, with or without outer slashes; "docs/readme" must not find
// "docs/readme.d/". The path of a directory comes back with its "/".
TEST_F(ListedEntryTest, FindsTheFileOrDirectoryThatANameSelects)
{
    EXPECT_EQ(pathOf("src/lib/util.c"), "src/lib/util.c");
    EXPECT_EQ(pathOf("src/lib"), "src/lib/");
    EXPECT_EQ(pathOf("/src/lib/"), "src/lib/");
    EXPECT_EQ(pathOf("docs/readme.d"), "docs/readme.d/");
    EXPECT_EQ(pathOf("docs/readme"), "docs/readme");
    EXPECT_EQ(pathOf("src/LIB"), std::nullopt);
    EXPECT_EQ(pathOf("src/lib/util"), std::nullopt);
    EXPECT_EQ(pathOf("/"), std::nullopt);
}

} // namespace
