/*
 * Tests the catalogue tree: how names are ordered and compared, how paths create and find
 * directories and files, how entries are turned into paths and back, and how the tree is copied
 * and cleared. The name tests are pure functions run over a table. The others work on the one
 * global catalogueRoot, which their fixture empties before and after each test. Tests that need an
 * entry's path call computeDirectoryTotals() once all entries are in, since that sets the parent
 * links.
 */
#include "catalogue/Catalogue.h"

#include <gtest/gtest.h>

#include <compare>
#include <ostream>
#include <string>
#include <vector>

namespace {

struct OrderCase
{
    std::string left;
    std::string right;
    // What compareNames(left, right) gives; the swapped call must give the reverse.
    std::strong_ordering expected;
};

// GoogleTest finds this by argument-dependent lookup and prints the pair instead of the raw bytes
// of the struct.
void PrintTo(const OrderCase &c, std::ostream *out)
{
    *out << '"' << c.left << "\" vs \"" << c.right << '"';
}

class CompareNamesTest : public testing::TestWithParam<OrderCase>
{};

TEST_P(CompareNamesTest, OrdersBothWays)
{
    const OrderCase &c = GetParam();
    EXPECT_EQ(compareNames(c.left, c.right), c.expected);
    // Comparing 0 with an ordering turns it round: less becomes greater, and equal stays equal.
    EXPECT_EQ(compareNames(c.right, c.left), 0 <=> compareNames(c.left, c.right));
    EXPECT_EQ(namesEqual(c.left, c.right), c.expected == 0);
}

// Letters fold to upper case: "zeta" comes before "_x" because 'Z' is 0x5A and '_' is 0x5F, while
// 'z' would be 0x7A. Bytes compare as unsigned, which puts "\x80" behind "z" and "~". A name that
// begins another comes first. The rows with a NUL give their length, as the conversion from a
// plain literal would stop at it.
const OrderCase orderCases[] = {
    // Names that fold alike are two names: the bytes decide, upper case first.
    {"readme", "README", std::strong_ordering::greater},
    {"README", "readme", std::strong_ordering::less},
    {"Budget.ods", "budget.ods", std::strong_ordering::less},
    {"readme", "readme", std::strong_ordering::equal},
    {"apple", "Banana", std::strong_ordering::less},
    {"Banana", "cherry", std::strong_ordering::less},
    {"Zeta", "_x", std::strong_ordering::less},
    {"Zeta", "[x", std::strong_ordering::less},
    {"zeta", "_x", std::strong_ordering::less},
    {"abc", "abcd", std::strong_ordering::less},
    {"ABC", "abd", std::strong_ordering::less},
    {"", "", std::strong_ordering::equal},
    {"", "a", std::strong_ordering::less},
    {"z", "\x80", std::strong_ordering::less},
    {"~", "\x80", std::strong_ordering::less},
    {"\xE4", "\xC4", std::strong_ordering::greater},
    {"a\xE4", "A\xE4", std::strong_ordering::greater},
    {"src/lib/", "SRC/Lib/", std::strong_ordering::greater},
    // Folding decides before the bytes do: "b" comes before "C" although 'C' < 'b'.
    {"b", "C", std::strong_ordering::less},
    {"ab", "Ac", std::strong_ordering::less},
    {"a/", "a0", std::strong_ordering::less},
    {std::string("a\0b", 3), std::string("a\0c", 3), std::strong_ordering::less},
    {std::string("a\0", 2), "a", std::strong_ordering::greater},
};

INSTANTIATE_TEST_SUITE_P(Table, CompareNamesTest, testing::ValuesIn(orderCases));

TEST(NamesEqual, IsEqualityOfTheBytes)
{
    const std::string name = "Src/";
    EXPECT_TRUE(namesEqual(name, "Src/"));
    EXPECT_FALSE(namesEqual(name, "src/"));
    EXPECT_FALSE(namesEqual(name, "Src"));
    // The NUL counts as part of the name, so lengths 2 and 1 differ.
    EXPECT_FALSE(namesEqual(std::string("a\0", 2), "a"));
}

// The catalogue is global, so it is emptied on both sides of a test: nothing left by an earlier
// test gets in, and nothing stays for a later one.
class CatalogueTest : public testing::Test
{
protected:
    void SetUp() override { clearCatalogue(); }
    void TearDown() override { clearCatalogue(); }

    // Keeps the set's own order, so comparing with a list of names checks the sorting too.
    static std::vector<std::string> namesOf(const FileNameSet &files)
    {
        std::vector<std::string> names;
        for (const CatalogueFile &file : files)
            names.push_back(file.name);
        return names;
    }

    static std::vector<std::string> namesOf(const DirectorySet &directories)
    {
        std::vector<std::string> names;
        for (const CatalogueDirectory &directory : directories)
            names.push_back(directory.name);
        return names;
    }

    using Names = std::vector<std::string>;
};

TEST_F(CatalogueTest, KeepsNamesThatDifferOnlyInCaseApartAndEachOnlyOnce)
{
    addFilePath("readme");
    addFilePath("README");
    // Added a second time, the same name leaves the set as it is.
    addFilePath("readme");
    createDirectoryPath("Src/");
    createDirectoryPath("src/");
    addFilePath("Src/Main.c");
    addFilePath("src/main.C");
    addFilePath("src/main.c");

    EXPECT_EQ(namesOf(catalogueRoot.files), (Names{"README", "readme"}));
    EXPECT_EQ(namesOf(catalogueRoot.subdirectories), (Names{"Src", "src"}));
    EXPECT_EQ(namesOf(findDirectory("Src/")->files), Names{"Main.c"});
    EXPECT_EQ(namesOf(findDirectory("src/")->files), (Names{"main.C", "main.c"}));
    // A third spelling matches neither "Src" nor "src", as lookup goes by the exact bytes.
    EXPECT_EQ(findDirectory("SRC/"), nullptr);
}

TEST_F(CatalogueTest, WalksEntriesInNameOrder)
{
    // Added out of order, so the expected sequence can only come from the set's sorting.
    for (const char *name : {"cherry", "_x", "Banana", "\x80", "[x", "Zeta", "apple", "abcd", "abc"})
        addFilePath(std::string("d/") + name);

    const CatalogueDirectory *directory = findDirectory("d/");
    ASSERT_NE(directory, nullptr);
    EXPECT_EQ(namesOf(directory->files),
              (Names{"abc", "abcd", "apple", "Banana", "cherry", "Zeta", "[x", "_x", "\x80"}));
    EXPECT_EQ(directory->files.front().name, "abc");
}

TEST_F(CatalogueTest, FindsDirectoriesByEveryComponentFollowedByASlash)
{
    createDirectoryPath("src/lib/");
    // A second "lib" at the top level, to show that the lookup follows the whole path and not just
    // the last name.
    createDirectoryPath("lib/");
    const CatalogueDirectory *lib = findDirectory("src/lib/");
    ASSERT_NE(lib, nullptr);
    EXPECT_EQ(lib->name, "lib");

    // Whatever follows the last slash is ignored, so "src/lib/x" gives src/lib, and "src" with no
    // slash at all gives the root. A missing component followed by a slash gives nullptr.
    EXPECT_EQ(findDirectory("src/lib/x"), lib);
    EXPECT_EQ(findDirectory("SRC/Lib/"), nullptr);
    EXPECT_EQ(findDirectory("src"), &catalogueRoot);
    EXPECT_EQ(findDirectory(""), &catalogueRoot);
    EXPECT_EQ(findDirectory("x/lib/"), nullptr);
    EXPECT_EQ(findDirectory("src/x/"), nullptr);
    EXPECT_EQ(findDirectory("src/lib/lib/"), nullptr);
}

struct CreateCase
{
    const char *path;
    std::vector<std::string> topLevel;
    // The subdirectories expected in the top-level "a"; not looked at when there is no such
    // directory.
    std::vector<std::string> belowA;
};

void PrintTo(const CreateCase &c, std::ostream *out)
{
    *out << '"' << c.path << '"';
}

// Takes the emptied catalogue and namesOf() from CatalogueTest. The parameter comes through
// WithParamInterface because TestWithParam would bring in testing::Test a second time.
class CreateDirectoryPathTest : public CatalogueTest, public testing::WithParamInterface<CreateCase>
{};

TEST_P(CreateDirectoryPathTest, CreatesTheComponentsFollowedByASlash)
{
    createDirectoryPath(GetParam().path);
    EXPECT_EQ(namesOf(catalogueRoot.subdirectories), GetParam().topLevel);
    // The path "/a/" puts its "a" below a directory with an empty name, so there is no top-level
    // "a" and the check is skipped.
    if (const CatalogueDirectory *a = findDirectory("a/")) {
        EXPECT_EQ(namesOf(a->subdirectories), GetParam().belowA);
    }
    EXPECT_TRUE(catalogueRoot.files.empty());
}

// "a/b" makes only a, while "a/b/" makes b as well. An empty component counts like any other:
// "a//" puts a directory with an empty name into a.
INSTANTIATE_TEST_SUITE_P(Table, CreateDirectoryPathTest,
                         testing::Values(CreateCase{"a/b", {"a"}, {}}, CreateCase{"a/b/", {"a"}, {"b"}},
                                         CreateCase{"a", {"a"}, {}}, CreateCase{"a//", {"a"}, {""}},
                                         CreateCase{"/a/", {""}, {}}));

TEST_F(CatalogueTest, EmptyComponentsAreDirectoriesWithEmptyNames)
{
    // Makes three levels: a, a directory with an empty name, and b. Double slashes are not merged,
    // so "a/b/" finds nothing afterwards.
    createDirectoryPath("a//b/");
    addFilePath("/top.txt");

    const CatalogueDirectory *b = findDirectory("a//b/");
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->name, "b");
    EXPECT_EQ(findDirectory("a/b/"), nullptr);
    const CatalogueDirectory *unnamed = findDirectory("/");
    ASSERT_NE(unnamed, nullptr);
    EXPECT_EQ(namesOf(unnamed->files), Names{"top.txt"});
}

TEST_F(CatalogueTest, FilesRegularFilesUnderTheirDirectories)
{
    addFilePath("notes.txt");
    // Creates x and x/y on the way to the file.
    addFilePath("x/y/z.c");
    addFilePath("x/a.c");
    // With no name after the last slash there is no file to add, so y still holds only z.c.
    addFilePath("x/y/");

    EXPECT_EQ(namesOf(catalogueRoot.files), Names{"notes.txt"});
    EXPECT_EQ(namesOf(catalogueRoot.subdirectories), Names{"x"});
    const CatalogueDirectory *x = findDirectory("x/");
    ASSERT_NE(x, nullptr);
    EXPECT_EQ(namesOf(x->files), Names{"a.c"});
    EXPECT_EQ(namesOf(x->subdirectories), Names{"y"});
    const CatalogueDirectory *y = findDirectory("x/y/");
    ASSERT_NE(y, nullptr);
    EXPECT_EQ(namesOf(y->files), Names{"z.c"});
    EXPECT_TRUE(y->subdirectories.empty());
    // Counts direct children only: the file a.c and the directory y, but not z.c further down.
    EXPECT_EQ(childCount(*x), 2u);
    EXPECT_EQ(childCount(*y), 1u);
}

// Unlike createDirectoryPath(), addFilePath() leaves no directory behind for a path without a file
// name.
TEST_F(CatalogueTest, PathThatEndsInASlashFilesNothing)
{
    addFilePath("dir/");
    EXPECT_TRUE(catalogueRoot.subdirectories.empty());
    EXPECT_TRUE(catalogueRoot.files.empty());
}

TEST_F(CatalogueTest, ClearRemovesEverythingAndMayRunOnAnEmptyCatalogue)
{
    clearCatalogue();
    EXPECT_EQ(childCount(catalogueRoot), 0u);

    addFilePath("a/b/c");
    addFilePath("d");
    clearCatalogue();
    EXPECT_EQ(childCount(catalogueRoot), 0u);
    EXPECT_EQ(findDirectory("a/"), nullptr);
    // The root itself outlives the clearing and keeps its empty name.
    EXPECT_TRUE(catalogueRoot.name.empty());
}

TEST_F(CatalogueTest, CopiesAreDeep)
{
    addFilePath("a/b/c.txt");
    // Copies the directory a with everything below it. The next lines change the copy at two
    // levels, and neither change may show in the catalogue.
    CatalogueDirectory copy = catalogueRoot.subdirectories.front();
    copy.subdirectories.find("b")->files.insert("d.txt");
    copy.files.insert("e.txt");

    const CatalogueDirectory *b = findDirectory("a/b/");
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(namesOf(b->files), Names{"c.txt"});
    EXPECT_TRUE(findDirectory("a/")->files.empty());
    EXPECT_EQ(namesOf(copy.subdirectories.find("b")->files), (Names{"c.txt", "d.txt"}));
}

// Each directory links to the one it lies in once the totals are made: an entry's path is made by
// walking up, however deep it lies.
TEST_F(CatalogueTest, EntryPathsAreMadeByWalkingUpTheParentLinks)
{
    addFilePath("src/lib/util.c");
    addFilePath("top.txt");
    std::string deep;
    for (int level = 0; level < 100'000; ++level)
        deep += "d/";
    addFilePath(deep + "leaf");
    // Has to come after the last addFilePath(), because the parent links checked below are made
    // here.
    computeDirectoryTotals();

    const CatalogueDirectory *lib = findDirectory("src/lib/");
    ASSERT_NE(lib, nullptr);
    EXPECT_EQ(lib->parent, findDirectory("src/"));
    // A top-level directory has no parent, not even the root. That is where the climb ends, and
    // why paths do not start with a slash.
    EXPECT_EQ(findDirectory("src/")->parent, nullptr);
    EXPECT_EQ(directoryPath(*lib), "src/lib/");
    EXPECT_EQ(directoryPath(catalogueRoot), "");
    // An entry with a file is named by the directory's path and the file's name; an entry with
    // only a directory gets that directory's path, which ends in a slash.
    EXPECT_EQ(entryPath({lib, lib->files.find("util.c")}), "src/lib/util.c");
    EXPECT_EQ(entryPath({findDirectory("src/")}), "src/");
    EXPECT_EQ(entryPath({&catalogueRoot, catalogueRoot.files.find("top.txt")}), "top.txt");
    const CatalogueDirectory *deepest = findDirectory(deep);
    ASSERT_NE(deepest, nullptr);
    EXPECT_EQ(entryPath({deepest, deepest->files.find("leaf")}), deep + "leaf");
}

// findEntry takes what entryPath writes back to the entry; anything the catalogue lacks is nothing.
TEST_F(CatalogueTest, EntriesAreFoundByThePathsThatNameThem)
{
    addFilePath("src/lib/util.c");
    addFilePath("top.txt");
    // entryPath() below climbs the parent links that this sets.
    computeDirectoryTotals();
    for (const char *path : {"src/lib/util.c", "src/lib/", "src/", "top.txt"}) {
        const std::optional<CatalogueEntry> found = findEntry(path);
        ASSERT_TRUE(found.has_value()) << path;
        EXPECT_EQ(entryPath(*found), path);
    }
    // The final slash decides what is looked for: "src" is taken as a file and "top.txt/" as a
    // directory, and neither exists. The empty path names no entry, not even the root.
    for (const char *path : {"", "src", "src/lib/none.c", "none/", "src/lib/util.c/", "top.txt/"})
        EXPECT_FALSE(findEntry(path).has_value()) << path;
}

// A single catalogue line of slashes makes a chain of directories as deep as the line is long; taking
// it apart must not recurse once per level.
TEST_F(CatalogueTest, DestroysAVeryDeepChainOfDirectories)
{
    std::string path;
    for (int level = 0; level < 300'000; ++level)
        path += "d/";
    addFilePath(path + "leaf");
    // Makes sure that the whole chain exists, as clearing a shorter one would prove nothing.
    ASSERT_NE(findDirectory(path), nullptr);
    EXPECT_EQ(findDirectory(path)->files.front().name, "leaf");

    // The step under test: 300,000 nested directories are destroyed here, and one call frame per
    // level could exhaust the stack.
    clearCatalogue();
    EXPECT_EQ(childCount(catalogueRoot), 0u);
}

} // namespace
