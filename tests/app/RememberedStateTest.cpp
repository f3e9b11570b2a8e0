/*
 * Checks how the remembered state is written to kobrant.conf and read back. One part saves the
 * global rememberedState, clears it and loads it again; the other writes damaged or odd files by
 * hand and reads them with readRememberedState, which returns a state and leaves the global to the
 * caller. Throughout, a value that cannot be taken turns into its default without spoiling the
 * values around it, except where the file as a whole is refused.
 */
#include "app/RememberedState.h"

#include "platform/system/PrivateFolder.h"
#include "tests/support/TestFiles.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <ostream>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Each test keeps its kobrant.conf in a configuration folder of its own.
class RememberedStateTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(temporary.isValid());
        ::setenv("XDG_CONFIG_HOME", (root / "config").c_str(), 1);
    }
    void TearDown() override
    {
        ::unsetenv("XDG_CONFIG_HOME");
        rememberedState = RememberedState{};
    }

    // Must name the same place the program works out from XDG_CONFIG_HOME, as the damage tests
    // write their bytes here.
    fs::path file() const { return root / "config" / "kobrant" / "kobrant.conf"; }

    const PrivateFolder temporary{"kobrant-remembered"};
    const fs::path root = temporary.folderPath();
};

TEST_F(RememberedStateTest, WhatIsSavedIsLoadedByteForByte)
{
    // The values are picked to be hard to store: bytes that are no UTF-8, a control character, the
    // signs [ ] = ; # that mean something in an INI file, a window left of the main screen at x =
    // -1920, and a recent catalogue without an archive.
    const RememberedState kept{
        .archive = "/srv/caf\xe9 [old]/home.tar=1;#x",
        .catalogueFolder = "/backup/\xff\x01 catalogues",
        .mainWindow = WindowPlace{-1920, 40, 900, 600},
        .browserWindow = WindowPlace{10, 20, 640, 480},
        .browserColumnWidths = {320, 90, 140},
        .recentCatalogues = {{"/backup/\xff new=1.dir", "/srv/caf\xe9.tar"}, {"/backup/old.dir", ""}}};
    rememberedState = kept;
    ASSERT_TRUE(saveRememberedState());

    // The word struct is needed because stat is also the name of the function called below.
    struct stat status
    {};
    ASSERT_EQ(::stat(file().parent_path().c_str(), &status), 0) << "kept in $XDG_CONFIG_HOME/kobrant";
    // The mask leaves out the file type bits; 0700 lets only the owner into the folder.
    EXPECT_EQ(status.st_mode & 0777, 0700u);
    rememberedState = RememberedState{};
    loadRememberedState();
    EXPECT_EQ(rememberedState, kept);

    // Saving a state of defaults over a full file has to take the old entries out, or the load
    // after it would bring them back.
    rememberedState = RememberedState{};
    ASSERT_TRUE(saveRememberedState());
    loadRememberedState();
    EXPECT_EQ(rememberedState, RememberedState{}) << "what is no longer remembered goes from the file";
}

TEST_F(RememberedStateTest, WithoutXdgConfigHomeTheFileIsInHomesConfig)
{
    // A given XDG_CONFIG_HOME goes before the home folder. With neither there is no path, and
    // writing to an empty path fails instead of landing somewhere unexpected.
    EXPECT_EQ(rememberedStatePath("/home/ann", nullptr), "/home/ann/.config/kobrant/kobrant.conf");
    EXPECT_EQ(rememberedStatePath("/home/ann", "/srv/conf"), "/srv/conf/kobrant/kobrant.conf");
    EXPECT_EQ(rememberedStatePath(nullptr, nullptr), "");
    EXPECT_FALSE(writeRememberedState("", RememberedState{}));
}

// The expected value is a whole state, so a case also proves that the fields it does not damage
// come through.
struct DamageCase
{
    const char *name;
    std::string bytes;
    RememberedState expected;
};

// GoogleTest finds this by the type of its argument and prints the case's name instead of the raw
// bytes of the struct.
void PrintTo(const DamageCase &damage, std::ostream *out)
{
    *out << damage.name;
}

// The fixture above is already a testing::Test, so only the parameter interface is added.
class RememberedStateDamageTest : public RememberedStateTest, public testing::WithParamInterface<DamageCase>
{};

// A damaged or hostile file gives the defaults where it is damaged, and the rest as it stands.
TEST_P(RememberedStateDamageTest, WhatCannotBeTakenFallsBackToTheDefault)
{
    writeFile(file(), GetParam().bytes);
    EXPECT_EQ(readRememberedState(file().string()), GetParam().expected);
}

// Bytes of no text at all, zero bytes and a serialized value that claims more than there is included.
constexpr char garbage[] = "\x00\xff[\x01\n=\x80@Variant(\x00\x00\x00\x7f\xff\xff\xff)\n[[\x00";

// Put behind a damaged part, it shows that reading goes on past the damage.
const std::string goodArchive = "[Archive]\npath=@ByteArray(/srv/home.tar)\n";

RememberedState withGoodArchive()
{
    RememberedState state;
    state.archive = "/srv/home.tar";
    return state;
}

// What the case TextWrittenByHand must give: paths typed without the @ByteArray wrapping are taken
// as well.
RememberedState handWritten()
{
    RememberedState state;
    state.archive = "/dev/st1";
    state.catalogueFolder = "/backup";
    state.browserColumnWidths = {200, 80};
    return state;
}

// [Recent] with the entries `entries` ("catalogue=...", "archive=..." lines by number) and `size`.
std::string recentGroup(const std::string &entries, const std::string &size)
{
    // Follows the layout QSettings uses for arrays: entries numbered from 1 and their count under
    // size.
    return "[Recent]\n" + entries + "size=" + size + "\n";
}

std::string recentEntry(int number, const std::string &catalogue)
{
    return std::to_string(number) + "\\catalogue=@ByteArray(" + catalogue + ")\n";
}

RememberedState withRecent(const std::vector<RecentCatalogue> &recent)
{
    RememberedState state;
    state.recentCatalogues = recent;
    return state;
}

// Two more entries than the list keeps, so /c11.dir and /c12.dir must be missing from the result.
std::string twelveRecent()
{
    std::string entries;
    for (int number = 1; number <= 12; ++number)
        entries += recentEntry(number, "/c" + std::to_string(number) + ".dir");
    return recentGroup(entries, "12");
}

std::vector<RecentCatalogue> firstTenRecent()
{
    std::vector<RecentCatalogue> recent;
    for (int number = 1; number <= 10; ++number)
        recent.push_back({"/c" + std::to_string(number) + ".dir", ""});
    return recent;
}

// Of the nine entries in RecentEntriesThatCannotBeTaken only 2 and 9 remain. Entries 1, 5, 6 and 8
// have a catalogue that is relative, holds a zero byte, is of the wrong kind or is too long; 3 and
// 7 fall with their bad archive, and 4 repeats 2. A size of 2147483647 still gives just the one
// entry that exists. The garbage is passed with its length, as a string built from the pointer
// alone would end at its first zero byte. In TooLargeToBeKobrants even the good archive at the top
// is dropped.
INSTANTIATE_TEST_SUITE_P(
    Cases, RememberedStateDamageTest,
    testing::Values(
        DamageCase{"GarbageBytes", std::string(garbage, sizeof garbage - 1), {}},
        DamageCase{"AHostileVariant",
                   "[Windows]\nmain=@Variant(\\0\\0\\0\\x7f\\xff\\xff\\xff\\xff\\xff)\nbrowser=@Rect(1 2\n" +
                       goodArchive,
                   withGoodArchive()},
        DamageCase{"ValuesOfTheWrongKind",
                   "[Archive]\npath=@Rect(1 2 3 4)\n[Windows]\nmain=@ByteArray(x)\n[Browser]\ncolumnWidths=@Rect(1 2 3 "
                   "4)\n",
                   {}},
        DamageCase{"PlacesWithoutRoomOrFarAway",
                   "[Windows]\nmain=@Rect(0 0 0 480)\nbrowser=@Rect(99999999 0 640 480)\n" + goodArchive,
                   withGoodArchive()},
        DamageCase{"WidthsThatAreNoWidths", "[Browser]\ncolumnWidths=\"300,-5,80\"\n" + goodArchive, withGoodArchive()},
        DamageCase{"WidthsTooWide", "[Browser]\ncolumnWidths=300,10001\n", {}},
        DamageCase{"PathsEmptyRelativeOrWithAZeroByte",
                   "[Archive]\npath=@ByteArray(/srv/a\\0b.tar)\n[Catalogue]\nfolder=@ByteArray(backup)\n",
                   {}},
        DamageCase{"APathLongerThanAPathCanBe", "[Archive]\npath=@ByteArray(/" + std::string(5000, 'a') + ")\n", {}},
        DamageCase{"TextWrittenByHand",
                   "[Archive]\npath=/dev/st1\n[Catalogue]\nfolder=/backup\n[Browser]\ncolumnWidths=200,80\n",
                   handWritten()},
        DamageCase{"RecentEntriesThatCannotBeTaken",
                   recentGroup(recentEntry(1, "home.dir") + recentEntry(2, "/a.dir") + "2\\archive=/dev/nst0\n" +
                                   recentEntry(3, "/b.dir") + "3\\archive=home.tar\n" + recentEntry(4, "/a.dir") +
                                   recentEntry(5, "/c\\0d.dir") + "6\\catalogue=@Rect(1 2 3 4)\n" +
                                   recentEntry(7, "/e.dir") + "7\\archive=@Rect(1 2 3 4)\n" +
                                   recentEntry(8, "/" + std::string(5000, 'f')) + recentEntry(9, "/g.dir"),
                               "9"),
                   withRecent({{"/a.dir", "/dev/nst0"}, {"/g.dir", ""}})},
        DamageCase{"MoreThanTenRecent", twelveRecent(), withRecent(firstTenRecent())},
        DamageCase{"ARecentSizeBeyondAnyList", recentGroup(recentEntry(1, "/a.dir"), "2147483647"),
                   withRecent({{"/a.dir", ""}})},
        DamageCase{"ARecentSizeOfNoNumber", recentGroup(recentEntry(1, "/a.dir"), "-3"), {}},
        DamageCase{"TooLargeToBeKobrants", goodArchive + std::string(70 * 1024, '#'), {}}),
    [](const testing::TestParamInfo<DamageCase> &info) { return std::string(info.param.name); });

// What stands at the file's place and is no regular file is not read: a named pipe would hold
// start-up until someone writes into it.
TEST_F(RememberedStateTest, NoRegularFileIsNotRead)
{
    // Nothing has been saved yet, so the folder has to be made here before mkfifo can put a pipe
    // in it.
    fs::create_directories(file().parent_path());
    ASSERT_EQ(::mkfifo(file().c_str(), 0600), 0);
    EXPECT_EQ(readRememberedState(file().string()), RememberedState{});
    // The pipe has to go first, since a folder cannot be made under a name that is taken.
    fs::remove(file());
    fs::create_directory(file());
    EXPECT_EQ(readRememberedState(file().string()), RememberedState{});
    // A missing file is no error either: it gives the same defaults as on a first start.
    EXPECT_EQ(readRememberedState((root / "missing").string()), RememberedState{});
}

} // namespace
