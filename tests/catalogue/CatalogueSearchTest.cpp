/*
 * Searches a small shared catalogue by name and compares the full paths of the hits, order
 * included. A second test uses a chain of directories 100,000 deep, to show that the walk copes
 * with the depth and that the caller can stop it.
 */
#include "catalogue/CatalogueSearch.h"

#include "catalogue/Catalogue.h"
#include "catalogue/NameMatcher.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Paths = std::vector<std::string>;

class CatalogueSearchTest : public testing::Test
{
protected:
    void SetUp() override
    {
        createDirectoryPath("src/lib/");
        addFilePath("src/lib/util.c");
        addFilePath("src/main.c");
        createDirectoryPath("src/include/");
        addFilePath("docs/lib.txt");
        createDirectoryPath("docs/LIBRARY/");
        addFilePath("libtop.c");
        // Sets the parent links that entryPath() climbs, so it has to follow the last entry added.
        computeDirectoryTotals();
    }
    void TearDown() override { clearCatalogue(); }

    // Collects the path of each hit. By default the search is never stopped.
    static Paths search(
        const std::string &text, const std::function<bool()> &carryOn = [] { return true; })
    {
        Paths found;
        searchCatalogue(
            catalogueRoot, NameMatcher(text),
            [&found](const CatalogueEntry &entry) { found.push_back(entryPath(entry)); }, carryOn);
        return found;
    }
};

TEST_F(CatalogueSearchTest, FindsEveryMatchingEntryWithItsFullPathInTreeOrder)
{
    // Plain text matches anywhere in a name, whatever its case, but not in the path:
    // src/lib/util.c is no hit. With wildcards the whole name has to match, so "?NC*" takes
    // "include". Within a directory the subdirectories come before the files.
    EXPECT_EQ(search("lib"), (Paths{"docs/LIBRARY/", "docs/lib.txt", "src/lib/", "libtop.c"}));
    EXPECT_EQ(search("*.c"), (Paths{"src/lib/util.c", "src/main.c", "libtop.c"}));
    EXPECT_EQ(search("?NC*"), (Paths{"src/include/"}));
    EXPECT_EQ(search("nothing"), Paths{});
}

TEST_F(CatalogueSearchTest, EndsWhenTheCallerSaysSoAndWalksATreeDeeperThanAnyStack)
{
    clearCatalogue();
    std::string deep;
    for (int level = 0; level < 100000; ++level)
        deep += "d/";
    createDirectoryPath(deep);
    addFilePath(deep + "needle");
    computeDirectoryTotals();
    EXPECT_EQ(search("needle"), Paths{deep + "needle"});

    int checkpoints = 0;
    bool completed = searchCatalogue(
        catalogueRoot, NameMatcher("needle"), [](const CatalogueEntry &) { FAIL() << "found after the stop"; },
        [&checkpoints] { return ++checkpoints < 2; });
    EXPECT_FALSE(completed);
    EXPECT_EQ(checkpoints, 2);
}

} // namespace
