#include "tools/tar/core/BlockCatalogue.h"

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
    const auto result = readText("blk 0 drwxr-xr-x 1 u g 0 2024-01-01 12:00 src/\r\n"
                                 "blk 1 -rw-r--r-- 1 u g 5 2024-01-01 12:00 src/my  file.c \r\n"
                                 "blk 3 -rw-r--r-- 1 u g 5 2024-01-01 12:00 src/new\\nline\r\n"
                                 "\r\n"
                                 "blk 9 -rw-r--r-- 1 u g 5 2024-01-01 12:00 \\040lead\\q\r\n");
    ASSERT_TRUE(result.catalogue) << result.problem;
    const auto &members = result.catalogue->members;
    ASSERT_EQ(members.size(), 4u);
    EXPECT_EQ(members[0].block, 0u);
    EXPECT_EQ(members[0].type, 'd');
    EXPECT_EQ(members[0].names, (std::vector<std::string>{"src/"}));
    EXPECT_EQ(members[1].names, (std::vector<std::string>{"src/my  file.c "}));
    EXPECT_EQ(members[2].names, (std::vector<std::string>{"src/new\nline"}));
    EXPECT_EQ(members[3].block, 9u);
    EXPECT_EQ(members[3].names, (std::vector<std::string>{"\\040lead\\q"})); // undecodable: as it stands
}

TEST(BlockCatalogue, LinkLinesGiveEveryPossibleSplit)
{
    const auto result = readText("blk 4 lrwxrwxrwx 1 u g 0 2024-01-01 12:00 a -> b -> c\n"
                                 "blk 5 hrw-r--r-- 1 u g 0 2024-01-01 12:00 x link to y\n");
    ASSERT_TRUE(result.catalogue);
    EXPECT_EQ(result.catalogue->members[0].names, (std::vector<std::string>{"a", "a -> b"}));
    EXPECT_EQ(result.catalogue->members[1].names, (std::vector<std::string>{"x"}));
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
    ASSERT_TRUE(result.catalogue->last);
    EXPECT_EQ(result.catalogue->last->names, (std::vector<std::string>{"a/last"}));
}

TEST(BlockCatalogue, PlainLayoutIsNoProblem)
{
    for (const char *text : {"-rw-r--r-- 1 u g 5 2024-01-01 12:00 a\n", "", "blk"}) {
        const auto result = readText(text);
        EXPECT_FALSE(result.catalogue);
        EXPECT_FALSE(result.blockNumbered);
        EXPECT_TRUE(result.problem.empty());
    }
}

TEST(BlockCatalogue, DamagedFilesCannotServe)
{
    const std::string good = "blk 0 -rw-r--r-- 1 u g 5 2024-01-01 12:00 a\n";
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
        good + "blk 8 -rw-r--r-- 1 u g 5 2024-01-01 12:00 " + std::string(maxCatalogueLineLength, 'n') + "\n",
    };
    for (const std::string &text : cases) {
        const auto result = readText(text);
        EXPECT_FALSE(result.catalogue) << text.substr(0, 120);
        EXPECT_FALSE(result.problem.empty());
    }
}

} // namespace
