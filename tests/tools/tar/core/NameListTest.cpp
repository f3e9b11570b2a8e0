/*
 * Checks which archive members a NameList picks. Names come in one to a line through read(), or
 * singly through add(); selects() and select() then answer for a member name, and unmatchedNames()
 * tells afterwards which listed names select() has not met. A listed name covers itself and all
 * that lies below it, compared byte by byte.
 */
#include "tools/tar/core/NameList.h"

#include <gtest/gtest.h>

#include <sstream>

namespace {

NameList listOf(const std::string &text)
{
    NameList names;
    std::istringstream in(text);
    names.read(in);
    return names;
}

TEST(NameList, SelectsNamesAndWhatLiesBelowListedDirectories)
{
    // A match must end at a slash or at the end of the name, so "src/library" is not below
    // "src/lib", and the parent "src" is not selected either. "README/inside" is, since any listed
    // name may be a directory.
    NameList names = listOf("src/lib\r\nREADME\r\ndocs/a b.txt\r\n");
    const struct
    {
        const char *member;
        bool selected;
    } cases[] = {
        {"src/lib", true},        {"src/lib/", true}, {"src/lib/x/y.c", true}, {"src/library", false},
        {"src", false},           {"src/", false},    {"README/inside", true}, {"readme", false},
        {"ReadMe/inside", false}, {"SRC/lib", false}, {"docs/a b.txt", true},  {"docs/a", false},
        {"/src/lib/z", true},     {"", false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(names.selects(c.member), c.selected) << c.member;
}

// Names are bytes, as the file system takes them: a listed name selects only the member of exactly its
// bytes, whatever the case of ASCII letters and whatever bytes from 0x80 up.
TEST(NameList, SelectsOnlyTheSameBytes)
{
    // Tries each pair of single bytes except the slash, which separates components. add() is used
    // because read() would take a newline as the end of a line.
    for (int listed = 0; listed < 256; ++listed) {
        if (listed == '/')
            continue;
        NameList names;
        const std::string listedName(1, static_cast<char>(listed));
        names.add(listedName);
        for (int member = 0; member < 256; ++member) {
            if (member == '/')
                continue;
            const std::string memberName(1, static_cast<char>(member));
            // An assertion, so that a fault stops at the first wrong pair instead of being
            // reported for thousands.
            ASSERT_EQ(names.selects(memberName), listed == member) << listed << " " << member;
            ASSERT_EQ(names.selects(memberName + "/below"), listed == member) << listed << " " << member;
        }
    }
}

TEST(NameList, CaseTwinsAreTwoNames)
{
    NameList names = listOf("Budget.ods\nDocs\n");
    EXPECT_TRUE(names.select("Budget.ods"));
    EXPECT_FALSE(names.select("budget.ods"));
    EXPECT_FALSE(names.select("docs/a"));
    EXPECT_EQ(names.unmatchedNames(), (std::vector<std::string>{"Docs"}));
}

TEST(NameList, DecodesCatalogueEscapes)
{
    NameList names = listOf("new\\nline\r\n\\040lead\r\nback\\\\slash\r\nbad\\q\r\n");
    EXPECT_TRUE(names.selects("new\nline"));
    EXPECT_TRUE(names.selects(" lead"));
    EXPECT_TRUE(names.selects("back\\slash"));
    EXPECT_TRUE(names.selects("bad\\q")); // an escape the decoder does not know: the line as it stands
}

TEST(NameList, ReportsNamesThatSelectedNothing)
{
    NameList names = listOf("a\nmissing\nb/c\nMISSING\n\n\r\n");
    EXPECT_TRUE(names.select("a"));
    EXPECT_TRUE(names.select("b/c/d"));
    EXPECT_FALSE(names.select("e"));
    // Names come back in the order of the list, the two spellings separately, and the blank lines
    // are not reported.
    EXPECT_EQ(names.unmatchedNames(), (std::vector<std::string>{"missing", "MISSING"}));
}

TEST(NameList, NestedListedNamesAreAllMatched)
{
    NameList names = listOf("src\nsrc/a.c\n");
    // One member must mark both listed names. If the search stopped at the first match, the other
    // would be reported as missing.
    EXPECT_TRUE(names.select("src/a.c"));
    EXPECT_TRUE(names.unmatchedNames().empty());
}

TEST(NameList, EmptyLinesAndBareSlashesNameNothing)
{
    // Neither blank lines nor lines of slashes alone leave a name behind, so the list counts as
    // empty and selects nothing.
    NameList names = listOf("\n\r\n/\n//\n");
    EXPECT_TRUE(names.empty());
    EXPECT_FALSE(names.selects("anything"));
}

TEST(NameList, SlashesAroundListedNamesDoNotCount)
{
    NameList names = listOf("/etc/\n");
    EXPECT_TRUE(names.selects("etc/passwd"));
}

} // namespace
