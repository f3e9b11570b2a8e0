/*
 * Checks where the settings file is looked for and where it is saved, first as pure path decisions
 * and then on a real folder tree. userSettingsFolder turns the environment into a folder,
 * chooseSettingsLocation combines it with the program's folder, and loadSettings and writeSettings
 * act on the result. The fixture redirects HOME, XDG_CONFIG_HOME and the global programDirectory,
 * so these must be put back after each test. Tests that call loadSettings or writeSettings without
 * arguments also use the global `settings` record and reset it at their end.
 */
#include "settings/SettingsLocation.h"

#include "platform/system/PrivateFolder.h"
#include "platform/system/ProgramDirectory.h"
#include "settings/SettingsStore.h"
#include "tests/support/TestFiles.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <utility>

#include <sys/stat.h>

namespace {

namespace fs = std::filesystem;

TEST(UserSettingsFolder, ComesFromXdgConfigHomeElseHome)
{
    struct Case
    {
        const char *home;
        const char *xdgConfigHome;
        const char *expected;
    };
    // The expected folder ends in one slash whether or not the input had one, so a file name can
    // be appended directly. An empty result means there is no usable user folder.
    const Case cases[] = {
        {"/home/ann", nullptr, "/home/ann/.config/kobrant/"},
        {"/home/ann/", nullptr, "/home/ann/.config/kobrant/"},
        {"/", nullptr, "/.config/kobrant/"},
        {"/home/ann", "/srv/config", "/srv/config/kobrant/"},
        {"/home/ann", "/srv/config/", "/srv/config/kobrant/"},
        {nullptr, "/srv/config", "/srv/config/kobrant/"},
        {"/home/ann", "", "/home/ann/.config/kobrant/"},                // empty: as if unset
        {"/home/ann", "relative/config", "/home/ann/.config/kobrant/"}, // relative: ignored
        {nullptr, nullptr, ""},
        {"", "", ""},
        {"relative/home", nullptr, ""},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(userSettingsFolder(c.home, c.xdgConfigHome), c.expected)
            << (c.home ? c.home : "(unset)") << " " << (c.xdgConfigHome ? c.xdgConfigHome : "(unset)");
    }
}

// An installed copy, below /usr, keeps nothing in its folder, even when it may write there (root).
TEST(ChooseSettingsLocation, BesideTheProgramWhenItsFolderIsWritableAndNotInstalled)
{
    struct Case
    {
        const char *what;
        const char *programFolder;
        bool writable;
        const char *userFolder;
        SettingsLocation expected;
    };
    // A location is a list of files to read, in order of preference, followed by the one file to
    // save to. Here the user's file comes before the one in /etc, and saving goes to the user's.
    const SettingsLocation installed{{"/home/ann/.config/kobrant/Kobrant.ini", "/etc/kobrant/Kobrant.ini"},
                                     "/home/ann/.config/kobrant/Kobrant.ini"};
    // The folder decides before the writable flag does: below /usr/ the flag changes nothing. The
    // match must include the slash, or "/usrdata/kobrant/" would count as installed. Without a
    // user folder an installed copy can still read /etc but has an empty save path, while a copy
    // elsewhere falls back to its own folder. An unknown program folder leaves the bare file name,
    // relative to the current directory.
    const Case cases[] = {
        {"a build's or a user's own copy",
         "/home/ann/kobrant/",
         true,
         "/home/ann/.config/kobrant/",
         {{"/home/ann/kobrant/Kobrant.ini"}, "/home/ann/kobrant/Kobrant.ini"}},
        {"a copy in a folder the user may not write",
         "/opt/kobrant/",
         false,
         "/home/ann/.config/kobrant/",
         {{"/home/ann/.config/kobrant/Kobrant.ini", "/opt/kobrant/Kobrant.ini"},
          "/home/ann/.config/kobrant/Kobrant.ini"}},
        {"a copy in a folder the user may not write, no home",
         "/opt/kobrant/",
         false,
         "",
         {{"/opt/kobrant/Kobrant.ini"}, "/opt/kobrant/Kobrant.ini"}},
        {"installed", "/usr/lib/kobrant/", false, "/home/ann/.config/kobrant/", installed},
        {"installed, run by root", "/usr/lib/kobrant/", true, "/home/ann/.config/kobrant/", installed},
        {"installed below /usr/local", "/usr/local/lib/kobrant/", true, "/home/ann/.config/kobrant/", installed},
        {"installed, no home", "/usr/lib/kobrant/", true, "", {{"/etc/kobrant/Kobrant.ini"}, ""}},
        {"a folder whose name starts like /usr",
         "/usrdata/kobrant/",
         true,
         "/home/ann/.config/kobrant/",
         {{"/usrdata/kobrant/Kobrant.ini"}, "/usrdata/kobrant/Kobrant.ini"}},
        {"program folder unknown", "", true, "/home/ann/.config/kobrant/", {{"Kobrant.ini"}, "Kobrant.ini"}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(chooseSettingsLocation(c.programFolder, c.writable, c.userFolder), c.expected) << c.what;
}

// The blocking factor differs from the default of 0, so comparing whole records also shows whether
// a number was carried over, not just the mask.
Settings recordWithMask(const std::string &mask)
{
    Settings record;
    record.catalogueMask = mask;
    record.blockingFactor = 20;
    return record;
}

// A program folder and a home of their own, with HOME and XDG_CONFIG_HOME pointing there while a
// test runs.
class SettingsPlaces : public testing::Test
{
protected:
    // Members are initialised in the order they are declared, and the paths below are built from
    // this one, so it has to stay first.
    const PrivateFolder temporary{"kobrant-places"};
    const fs::path programFolder = fs::path(temporary.folderPath()) / "program";
    const fs::path home = fs::path(temporary.folderPath()) / "home";
    const fs::path userFile = home / ".config" / "kobrant" / "Kobrant.ini";
    const fs::path programFile = programFolder / "Kobrant.ini";

    void SetUp() override
    {
        ASSERT_TRUE(temporary.isValid());
        fs::create_directories(programFolder);
        fs::create_directories(home);
        savedProgramDirectory = programDirectory;
        // Given a trailing slash, the form in which chooseSettingsLocation takes its folders.
        programDirectory = programFolder.string() + "/";
        // The old values have to be kept before the calls below overwrite them.
        keep("HOME", savedHome);
        keep("XDG_CONFIG_HOME", savedXdgConfigHome);
        setenv("HOME", home.c_str(), 1);
        unsetenv("XDG_CONFIG_HOME");
    }
    void TearDown() override
    {
        // Gives back the rights that a test may have taken away, so that the folder's contents can
        // be removed again.
        fs::permissions(programFolder, fs::perms::owner_all);
        programDirectory = savedProgramDirectory;
        restore("HOME", savedHome);
        restore("XDG_CONFIG_HOME", savedXdgConfigHome);
    }

    // The caller states whether the program folder is writable, so the tests give the same result
    // for root. The environment is read at each call, which lets a test change XDG_CONFIG_HOME
    // after SetUp.
    SettingsLocation location(bool programFolderWritable) const
    {
        return chooseSettingsLocation(programDirectory, programFolderWritable,
                                      userSettingsFolder(std::getenv("HOME"), std::getenv("XDG_CONFIG_HOME")));
    }

private:
    // `value` stays empty for a variable that is not set, so restore() can tell it from one set to
    // an empty text and unsets it again. The text is copied because a later setenv may invalidate
    // the pointer from getenv.
    static void keep(const char *name, std::optional<std::string> &value)
    {
        if (const char *text = std::getenv(name))
            value = text;
    }
    static void restore(const char *name, const std::optional<std::string> &value)
    {
        if (value)
            setenv(name, value->c_str(), 1);
        else
            unsetenv(name);
    }

    std::string savedProgramDirectory;
    std::optional<std::string> savedHome;
    std::optional<std::string> savedXdgConfigHome;
};

TEST_F(SettingsPlaces, AnUnwritableProgramFolderSendsTheFileToAPrivateConfigurationFolder)
{
    const Settings saved = recordWithMask("/srv/*.dir");
    // SetUp makes the home but not .config, so this save has to create both levels, each open to
    // its owner alone.
    ASSERT_EQ(writeSettings(location(false), saved), SettingsWrite::written);

    EXPECT_EQ(readFile(userFile), encodeSettings(saved));
    EXPECT_FALSE(fs::exists(programFile));
    for (const fs::path &made : {home / ".config", home / ".config" / "kobrant"})
        EXPECT_EQ(fs::status(made).permissions(), fs::perms::owner_all) << made;
    Settings loaded;
    EXPECT_EQ(loadSettings(location(false), loaded), SettingsLoad::loaded);
    EXPECT_EQ(loaded, saved);
}

TEST_F(SettingsPlaces, XdgConfigHomeIsUsedAndAnExistingFolderKeepsItsPermissions)
{
    const fs::path config = home / "config";
    fs::create_directories(config);
    // 0750 differs from the 0700 that new folders get, so a save that reset the existing folder's
    // permissions would be noticed.
    fs::permissions(config, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec);
    setenv("XDG_CONFIG_HOME", config.c_str(), 1);

    ASSERT_EQ(writeSettings(location(false), Settings{}), SettingsWrite::written);

    EXPECT_EQ(readFile(config / "kobrant" / "Kobrant.ini"), encodeSettings(Settings{}));
    EXPECT_EQ(fs::status(config).permissions(), fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec);
    EXPECT_EQ(fs::status(config / "kobrant").permissions(), fs::perms::owner_all);
    // XDG_CONFIG_HOME takes the place of .config instead of adding to it.
    EXPECT_FALSE(fs::exists(home / ".config"));
}

TEST_F(SettingsPlaces, TheUsersFileIsReadFirstThenTheProgramFolders)
{
    const std::string good = encodeSettings(recordWithMask("user"));
    struct Case
    {
        const char *what;
        std::optional<std::string> userBytes;
        std::optional<std::string> programBytes;
        SettingsLoad expected;
        const char *mask; // of the record afterwards
    };
    // Thirty bytes end inside the record's leading numbers, so such a file cannot be decoded. A
    // damaged user file does not stop the search: the program's file is tried next. If that one is
    // missing, the result stays shortRead rather than notOpened, and the caller's record keeps its
    // old contents.
    const Case cases[] = {
        {"both", good, encodeSettings(recordWithMask("program")), SettingsLoad::loaded, "user"},
        {"only the program's", std::nullopt, encodeSettings(recordWithMask("program")), SettingsLoad::loaded,
         "program"},
        {"the user's damaged", good.substr(0, 30), encodeSettings(recordWithMask("program")), SettingsLoad::loaded,
         "program"},
        {"only a damaged one", good.substr(0, 30), std::nullopt, SettingsLoad::shortRead, "untouched"},
        {"none", std::nullopt, std::nullopt, SettingsLoad::notOpened, "untouched"},
    };
    for (const Case &c : cases) {
        // Both files go before each case, so one left from the case before cannot answer for a
        // missing one.
        fs::remove(userFile);
        fs::remove(programFile);
        fs::create_directories(userFile.parent_path());
        if (c.userBytes)
            writeFile(userFile, *c.userBytes);
        if (c.programBytes)
            writeFile(programFile, *c.programBytes);
        Settings record = recordWithMask("untouched");
        EXPECT_EQ(loadSettings(location(false), record), c.expected) << c.what;
        EXPECT_EQ(record.catalogueMask, c.mask) << c.what;
    }
}

// In either place a FIFO (which held start-up in its open when it had no writer), a folder or a
// device is passed over as a missing file is.
TEST_F(SettingsPlaces, AFileThatIsNotARegularOneIsPassedOverInEitherPlace)
{
    // Opening a FIFO for reading blocks until there is a writer, and /dev/zero never ends, so a
    // loader that did not check the file type could hang here. The device is reached through a
    // link, so the type of the target is what counts.
    const std::pair<const char *, std::function<void(const fs::path &)>> kinds[] = {
        {"FIFO", [](const fs::path &path) { ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0); }},
        {"folder", [](const fs::path &path) { fs::create_directory(path); }},
        {"device", [](const fs::path &path) { fs::create_symlink("/dev/zero", path); }},
    };
    fs::create_directories(userFile.parent_path());
    for (const auto &[kind, make] : kinds) {
        for (const bool inUsersPlace : {true, false}) {
            // remove_all takes away a folder as well as a file, and removes a symbolic link
            // itself, not the device it points to.
            fs::remove_all(userFile);
            fs::remove_all(programFile);
            make(inUsersPlace ? userFile : programFile);
            writeFile(inUsersPlace ? programFile : userFile, encodeSettings(recordWithMask("the other")));
            Settings record = recordWithMask("untouched");
            EXPECT_EQ(loadSettings(location(false), record), SettingsLoad::loaded) << kind << inUsersPlace;
            EXPECT_EQ(record.catalogueMask, "the other") << kind << inUsersPlace;
        }
        // The last round above left the odd file in the program's place and a regular one in the
        // user's. Replacing the latter puts the odd kind in both.
        fs::remove_all(userFile);
        make(userFile);
        Settings record = recordWithMask("untouched");
        EXPECT_EQ(loadSettings(location(false), record), SettingsLoad::notOpened) << kind << " in both places";
        EXPECT_EQ(record.catalogueMask, "untouched") << kind;
    }
}

TEST_F(SettingsPlaces, AWritableProgramFolderKeepsTheFileBesideTheProgram)
{
    // The calls without arguments find out for themselves whether the folder is writable, so this
    // must hold before the rest means anything.
    ASSERT_TRUE(isWritableFolder(programDirectory));
    settings = recordWithMask("/srv/*.dir");
    EXPECT_EQ(writeSettings(), SettingsWrite::written);
    EXPECT_EQ(readFile(programFile), encodeSettings(settings));
    EXPECT_FALSE(fs::exists(home / ".config"));

    writeFile(userFile, encodeSettings(recordWithMask("stale"))); // not read
    // Cleared so that the values compared below can only have come from the file.
    settings = Settings{};
    EXPECT_EQ(loadSettings(), SettingsLoad::loaded);
    EXPECT_EQ(settings, recordWithMask("/srv/*.dir"));
    settings = Settings{};
}

// Nowhere to write (an installed copy without a home) makes Save fail, with nothing written anywhere.
TEST_F(SettingsPlaces, NowhereToWriteIsNotOpened)
{
    const fs::path current = fs::current_path();
    // An empty save path joined to a file name would end up in the current directory. Making that
    // the program folder lets the check for emptiness below catch it.
    fs::current_path(programFolder);
    // The readable file in the list must not serve as a substitute for the missing save path.
    EXPECT_EQ(writeSettings(SettingsLocation{{userFile.string()}, {}}, Settings{}), SettingsWrite::notOpened);
    fs::current_path(current);
    EXPECT_TRUE(fs::is_empty(programFolder));
    EXPECT_TRUE(fs::is_empty(home));
}

TEST_F(SettingsPlaces, AReadOnlyProgramFolderIsFoundUnwritable)
{
    EXPECT_FALSE(isWritableFolder((programFolder / "missing").string()));
    // Reading and entering stay allowed; only creating files is refused.
    fs::permissions(programFolder, fs::perms::owner_read | fs::perms::owner_exec);
    // Root passes over permission bits, so the refusal cannot be produced for it. TearDown still
    // runs after a skip.
    if (isWritableFolder(programDirectory))
        GTEST_SKIP() << "this user may write into any folder";
    settings = recordWithMask("/srv/*.dir");
    EXPECT_EQ(writeSettings(), SettingsWrite::written);
    EXPECT_EQ(readFile(userFile), encodeSettings(settings));
    settings = Settings{};
}

} // namespace
