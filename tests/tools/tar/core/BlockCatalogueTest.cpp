/*
 * Feeds listings held in strings to readBlockCatalogue and checks what it finds. The first bytes
 * choose between the "blk N" layout, GNU tar's "block N:" layout and the plain one. Three outcomes
 * are told apart: a catalogue, no catalogue with a problem for a damaged numbered listing, and no
 * catalogue without a problem for a plain one. An optional filter chooses the members to keep,
 * while the last member and the neighbours of each run may be lines that it turned down.
 */
#include "tools/tar/core/BlockCatalogue.h"

#include "catalogue/ListingLine.h"

#include <gtest/gtest.h>

#include <sstream>

namespace {

BlockCatalogueResult readText(const std::string &text)
{
    std::istringstream in(text);
    return readBlockCatalogue(in);
}

TEST(BlockCatalogue, ReadsBlocksTypesAndNames)
{
    // The second name keeps its double blank and the blank before CR LF. The empty line yields no
    // member, so five lines give four members.
    const auto result = readText("blk 0 drwxr-xr-x 1 u g 0 2024-01-01 12:00 src/\r\n"
                                 "blk 1 -rw-r--r-- 1 u g 5 2024-01-01 12:00 src/my  file.c \r\n"
                                 "blk 3 -rw-r--r-- 1 u g 5 2024-01-01 12:00 src/new\\nline\r\n"
                                 "\r\n"
                                 "blk 9 -rw-r--r-- 1 u g 5 2024-01-01 12:00 \\040lead\\q\r\n");
    // Stops the test here if there is no catalogue, before the optional is dereferenced below, and
    // shows the reader's reason.
    ASSERT_TRUE(result.catalogue) << result.problem;
    const auto &members = result.catalogue->members;
    ASSERT_EQ(members.size(), 4u);
    EXPECT_EQ(members[0].block, 0u);
    EXPECT_EQ(members[0].type, 'd');
    EXPECT_EQ(members[0].names, (std::vector<std::string>{"src/"}));
    EXPECT_EQ(members[1].names, (std::vector<std::string>{"src/my  file.c "}));
    EXPECT_EQ(members[2].names, (std::vector<std::string>{"src/new\nline"}));
    EXPECT_EQ(members[3].block, 9u);
    // One bad escape leaves the whole name undecoded: \q has no meaning, so the valid \040 before
    // it stays as text too.
    EXPECT_EQ(members[3].names, (std::vector<std::string>{"\\040lead\\q"})); // undecodable: as it stands
}

// Line ends, zero bytes and the longest line as the listing parser reads them, so that the names found
// for seeking are the ones that the catalogue shows.
TEST(BlockCatalogue, ReadsLinesAsTheListingParserDoes)
{
    using namespace std::string_literals;
    const std::string lead = "blk 0 -rw-r--r-- 1 u g 5 2024-01-01 12:00 ";
    // Lead and name together have exactly the permitted length, so the case passes only if CR LF
    // does not count towards it.
    const std::string longestName(maxListingLineLength - lead.size(), 'n');
    // The zero-byte case needs the `s` literals, since a plain literal would be cut at the zero
    // and leave just "a".
    const struct
    {
        const char *label;
        std::string text;
        std::string name;
    } cases[] = {
        {"no line feed at the end", lead + "a", "a"},
        {"CR LF", lead + "a\r\n", "a"},
        {"only the CR before the LF ends the line", lead + "a\r\r\n", "a\r"},
        {"a CR at the very end is no line end", lead + "a\r", "a\r"},
        {"zero byte", lead + "a\0b\n"s, "a\0b"s},
        {"longest line with CR LF", lead + longestName + "\r\n", longestName},
    };
    for (const auto &c : cases) {
        const auto result = readText(c.text);
        ASSERT_TRUE(result.catalogue) << c.label << ": " << result.problem;
        ASSERT_EQ(result.catalogue->members.size(), 1u) << c.label;
        EXPECT_EQ(result.catalogue->members[0].names, std::vector<std::string>{c.name}) << c.label;
    }
}

// TAR.EXE writes a time outside the calendar's four-digit years as its seconds.
TEST(BlockCatalogue, TimesOutsideTheCalendarServe)
{
    // The first date is the least signed 64-bit number, so the sign and the full width must both
    // be accepted.
    const auto result = readText("blk 0 -rw-r--r-- 1 u g 5 -9223372036854775808 00:00 a\r\n"
                                 "blk 2 -rw-r--r-- 1 u g 5 1099511627776 00:00 b\r\n");
    ASSERT_TRUE(result.catalogue) << result.problem;
    EXPECT_EQ(result.catalogue->members.size(), 2u);
}

TEST(BlockCatalogue, LinkLinesGiveEveryPossibleSplit)
{
    const auto result = readText("blk 4 lrwxrwxrwx 1 u g 0 2024-01-01 12:00 a -> b -> c\n"
                                 "blk 5 hrw-r--r-- 1 u g 0 2024-01-01 12:00 x link to y\n");
    ASSERT_TRUE(result.catalogue);
    // The arrow may be part of a name, so the line can mean "a" pointing to "b -> c" or "a -> b"
    // pointing to "c". Both names are kept, the shorter first.
    EXPECT_EQ(result.catalogue->members[0].names, (std::vector<std::string>{"a", "a -> b"}));
    EXPECT_EQ(result.catalogue->members[1].names, (std::vector<std::string>{"x"}));
}

// GNU tar's "tar -tvR" and "tar -cvvR" lines: C escapes (octal for bytes that the listing's locale
// does not print), owner and group in one word, a device's numbers as its size, a directory's name as
// the archive holds it; lines that are no member pass, and a title before the first line is skipped.
TEST(BlockCatalogue, ReadsGnuTarListings)
{
    // The octal escapes \303\251 are the bytes C3 A9. One blank parts the time from the name, so
    // the second blank before "lead" belongs to the name.
    const auto result =
        readText("Listing of home.tar\n"
                 "block 0: drwxr-xr-x root/root         0 2024-01-01 12:00 src/\n"
                 "block 1: -rw-r--r-- user/staff        5 2024-01-01 12:00 src/caf\\303\\251 new\\nline\n"
                 "block 3: -rw-r--r-- user/staff        5 2024-01-01 12:00  lead\\\\slash\n"
                 "block 5: lrwxrwxrwx user/staff        0 2024-01-01 12:00 a -> b -> c\n"
                 "block 6: hrw-r--r-- user/staff        0 2024-01-01 12:00 x link to src/ lead\n"
                 "block 7: crw-r----- root/disk       1,3 2024-01-01 12:00 dev/null\n"
                 "block 8: drwxr-xr-x root/root         0 2024-01-01 12:00 no-slash\n"
                 "block 9: ** Block of NULs **\n"
                 "block 12: ** End of File **\n");
    ASSERT_TRUE(result.catalogue) << result.problem;
    EXPECT_EQ(result.catalogue->layout, CatalogueLayout::gnuTarBlockNumbered);
    // Each member becomes one string of block, type and bracketed names, so a single comparison
    // covers them all and a failure shows the whole list.
    std::vector<std::string> read;
    for (const CatalogueMember &member : result.catalogue->members) {
        std::string line = std::to_string(member.block) + " " + member.type;
        for (const std::string &name : member.names)
            line += " [" + name + "]";
        read.push_back(line);
    }
    // Seven members remain of ten lines: the title and the two "**" lines give none. "no-slash"
    // gains its slash because its type is d.
    EXPECT_EQ(read, (std::vector<std::string>{"0 d [src/]", "1 - [src/caf\xc3\xa9 new\nline]", "3 - [ lead\\slash]",
                                              "5 l [a] [a -> b]", "6 h [x]", "7 c [dev/null]", "8 d [no-slash/]"}));
}

TEST(BlockCatalogue, KeepsOnlyWhatIsAskedForAndTheLastMember)
{
    std::istringstream in("blk 0 drwxr-xr-x 1 u g 0 2024-01-01 12:00 a/\n"
                          "blk 1 -rw-r--r-- 1 u g 5 2024-01-01 12:00 a/keep\n"
                          "blk 3 -rw-r--r-- 1 u g 5 2024-01-01 12:00 a/last\n");
    const auto result =
        readBlockCatalogue(in, [](const CatalogueMember &member) { return member.names[0] == "a/keep"; });
    ASSERT_TRUE(result.catalogue);
    ASSERT_EQ(result.catalogue->members.size(), 1u);
    EXPECT_EQ(result.catalogue->members[0].block, 1u);
    // The filter turned "a/last" down, yet it is still reported as the last member.
    ASSERT_TRUE(result.catalogue->last);
    EXPECT_EQ(result.catalogue->last->names, (std::vector<std::string>{"a/last"}));
}

// Runs of kept lines with the lines around them, which a seek reads as well: at the file's start and
// end there is no such line, and one unkept line between two runs borders both.
TEST(BlockCatalogue, GroupsKeptMembersInRunsWithTheirNeighbours)
{
    std::string text;
    // The digit in each name is also its block number, and the letter tells the filter whether to
    // keep it: "k3" is kept and stands at block 3.
    for (const char *name : {"k0", "k1", "u2", "k3", "u4", "u5", "k6", "u7", "k8"})
        text += "blk " + std::string(name + 1) + " -rw-r--r-- 1 u g 5 2024-01-01 12:00 " + name + "\n";
    std::istringstream in(text);
    const auto result = readBlockCatalogue(in, [](const CatalogueMember &member) { return member.names[0][0] == 'k'; });
    ASSERT_TRUE(result.catalogue);
    const auto blockOf = [](const std::optional<CatalogueMember> &line) {
        return line ? std::to_string(line->block) : std::string("none");
    };
    std::vector<std::string> runs;
    // `first` is an index into the kept members, not into the lines: k3 is the fourth line but
    // members[2].
    for (const CatalogueRun &run : result.catalogue->runs)
        runs.push_back(blockOf(run.before) + " [" + result.catalogue->members[run.first].names[0] + " +" +
                       std::to_string(run.count) + "] " + blockOf(run.after));
    // u2 closes the first run and opens the second. Between k3 and k6 lie two unkept lines, so the
    // one run ends at 4 and the next begins after 5.
    EXPECT_EQ(runs, (std::vector<std::string>{"none [k0 +2] 2", "2 [k3 +1] 4", "5 [k6 +1] 7", "7 [k8 +1] none"}));
    EXPECT_EQ(result.catalogue->members.size(), 5u);
}

// The first bytes choose the layout, as in the listing parser, however long the first line is.
TEST(BlockCatalogue, PlainLayoutIsNoProblem)
{
    const std::string overlongPlainLine =
        "-rw-r--r-- 1 u g 5 2024-01-01 12:00 " + std::string(maxListingLineLength, 'n');
    // Empty input and a bare "blk" count as plain too. The overlong line shows that the length is
    // not complained of once the layout is known to be plain.
    for (const std::string &text : {std::string("-rw-r--r-- 1 u g 5 2024-01-01 12:00 a\n"), std::string(),
                                    std::string("blk"), overlongPlainLine + "\n" + overlongPlainLine}) {
        const auto result = readText(text);
        EXPECT_FALSE(result.catalogue);
        EXPECT_FALSE(result.blockNumbered);
        EXPECT_TRUE(result.problem.empty()) << result.problem;
    }
}

TEST(BlockCatalogue, DamagedFilesCannotServe)
{
    const std::string good = "blk 0 -rw-r--r-- 1 u g 5 2024-01-01 12:00 a\n";
    // Blocks must rise strictly, so a repeated 0 fails as well as 5 followed by 2. Block
    // 18014398509481984 is 2^54; times tar's 512 bytes that is 2^63, one more than a signed 64-bit
    // offset holds. The two numbered layouts may not be mixed in either order, and "block x:" is
    // already taken for GNU tar's layout, so it is a problem and not a plain listing.
    const std::string cases[] = {
        good + "blk 0 -rw-r--r-- 1 u g 5 2024-01-01 12:00 b\n", // not ascending
        "blk 5 -rw-r--r-- 1 u g 5 2024-01-01 12:00 a\nblk 2 -rw-r--r-- 1 u g 5 2024-01-01 12:00 b\n",
        good + "blk x -rw-r--r-- 1 u g 5 2024-01-01 12:00 b\n", // not a number
        good + "blk -3 -rw-r--r-- 1 u g 5 2024-01-01 12:00 b\n",
        good + "blk 99999999999999999999 -rw-r--r-- 1 u g 5 2024-01-01 12:00 b\n",
        good + "blk 18014398509481984 -rw-r--r-- 1 u g 5 2024-01-01 12:00 b\n", // offset beyond 63 bits
        good + "blk 7 -rw-r--r-- 1 u g 5 2024-01-01 12:00\n",                   // no name
        good + "-rw-r--r-- 1 u g 5 2024-01-01 12:00 plain line among them\n",
        good + "blk 7 lrwxrwxrwx 1 u g 0 2024-01-01 12:00 no-target\n",
        good + "blk 8 -rw-r--r-- 1 u g 5 2024-01-01 12:00 " + std::string(maxListingLineLength, 'n') + "\n",
        good + "block 9: -rw-r--r-- u/g 5 2024-01-01 12:00 GNU tar's line among them\n",
        "block 1: -rw-r--r-- u/g 5 2024-01-01 12:00 a\nblk 2 -rw-r--r-- 1 u g 5 2024-01-01 12:00 b\n",
        "block 1: -rw-r--r-- u/g 5 2024-01-01 12:00 a\nblock 1: -rw-r--r-- u/g 5 2024-01-01 12:00 b\n",
        "block x: -rw-r--r-- u/g 5 2024-01-01 12:00 a\n", // starts like a GNU tar listing
    };
    for (const std::string &text : cases) {
        const auto result = readText(text);
        // Cut to 120 characters because one case holds a line beyond the length limit.
        EXPECT_FALSE(result.catalogue) << text.substr(0, 120);
        EXPECT_FALSE(result.problem.empty());
    }
}

TEST(BlockCatalogue, OverlongLineIsReportedWithItsNumber)
{
    const std::string line = "blk 0 -rw-r--r-- 1 u g 5 2024-01-01 12:00 ";
    // The name alone fills the limit, so the fields before it push the line over.
    const std::string tooLong = line + std::string(maxListingLineLength, 'n');
    const struct
    {
        std::string text;
        std::string problem;
    } cases[] = {
        {tooLong + "\n" + line + "a\n", "line 1: line too long"},
        {line + "a\n\n" + tooLong, "line 3: line too long"},
    };
    for (const auto &c : cases) {
        const auto result = readText(c.text);
        // The layout is still reported as numbered, which sets this failure apart from a plain
        // listing.
        EXPECT_TRUE(result.blockNumbered);
        EXPECT_FALSE(result.catalogue);
        EXPECT_EQ(result.problem, c.problem);
    }
}

} // namespace
