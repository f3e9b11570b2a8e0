/*
 * Checks two questions asked about a target folder: whether it belongs to the running system, and
 * how many of the files to be written are there already. The first is tried with spellings of
 * paths and a link, the others on small folder trees built for the test. A counter keeps its count
 * from call to call, so the tests use a fresh one where a single answer matters and a shared one
 * where the sum does.
 */
#include "jobs/TargetFolder.h"

#include "platform/system/PrivateFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sys/stat.h>

namespace {

TEST(TargetFolderTest, TellsTheFoldersOfTheRunningSystemHoweverWritten)
{
    struct Case
    {
        const char *folder;
        bool system;
    };
    // The folder itself decides, not what it lies in: /var is a system folder and /var/tmp is not.
    // Doubled slashes, a trailing slash, "." and ".." make no difference, so "/opt/x/.." counts as
    // /opt.
    for (const Case c : {Case{"/", true}, Case{"//", true}, Case{"/usr", true}, Case{"/usr/", true},
                         Case{"//etc/.", true}, Case{"/opt/x/..", true}, Case{"/var", true}, Case{"/boot", true},
                         Case{"/bin", true}, Case{"/lib", true}, Case{"/sbin", true}, Case{"/var/tmp", false},
                         Case{"/srv/restore", false}, Case{"/usr/local/src", false}, Case{"/home", false}})
        EXPECT_EQ(isSystemFolder(c.folder), c.system) << c.folder;

    const PrivateFolder temporary("kobrant-target");
    ASSERT_TRUE(temporary.isValid());
    const std::filesystem::path link = std::filesystem::path(temporary.folderPath()) / "etc link";
    // The link's own path looks harmless, so the answer has to come from where it leads.
    std::filesystem::create_directory_symlink("/etc", link);
    EXPECT_TRUE(isSystemFolder(link.string())) << "reached through a link";
    EXPECT_FALSE(isSystemFolder(temporary.folderPath()));
}

// Whatever is there by a file's name counts, unless it is a directory; a folder that cannot be
// opened has nothing there.
TEST(TargetFolderTest, CountsTheFilesThereAlreadyByTheirPathsBelowTheFolder)
{
    const PrivateFolder temporary("kobrant-existing");
    ASSERT_TRUE(temporary.isValid());
    const std::filesystem::path folder = temporary.folderPath();
    std::filesystem::create_directories(folder / "docs/sub");
    std::ofstream(folder / "docs/a.txt").close();
    std::ofstream(folder / "top.txt").close();
    // The target does not exist, so a check that follows links would miss this name, although it
    // is taken.
    std::filesystem::create_symlink("nowhere", folder / "docs/link");
    // Opening a pipe for reading normally waits for a writer, so the counter has to find it by its
    // name without opening it.
    ASSERT_EQ(::mkfifo((folder / "docs/pipe").c_str(), 0600), 0);

    struct Case
    {
        const char *directoryPath;
        const char *fileName;
        bool there;
    };
    // The first four are there. The others are a directory, a name missing from docs, a file that
    // exists only in docs, and a file in a missing directory.
    const Case cases[] = {
        {"docs/", "a.txt", true}, {"", "top.txt", true},     {"docs/", "link", true}, {"docs/", "pipe", true},
        {"docs/", "sub", false},  {"docs/", "b.txt", false}, {"", "a.txt", false},    {"gone/", "a.txt", false},
    };
    for (const Case &c : cases) {
        ExistingFileCounter counter(temporary.folderPath());
        counter.countFile(c.directoryPath, c.fileName);
        EXPECT_EQ(counter.count(), c.there ? 1u : 0u) << c.directoryPath << c.fileName;
    }
    // One counter goes through all the cases, changing directory back and forth and meeting a
    // missing one on the way, and must still come to 4.
    ExistingFileCounter all(temporary.folderPath());
    for (const Case &c : cases)
        all.countFile(c.directoryPath, c.fileName);
    EXPECT_EQ(all.count(), 4u);

    // A target folder that does not exist is no error: it counts nothing, and even the empty path,
    // the folder itself, may hold no files.
    ExistingFileCounter missing((folder / "missing").string());
    missing.countFile("docs/", "a.txt");
    EXPECT_EQ(missing.count(), 0u);
    EXPECT_FALSE(missing.mayHoldFiles(""));
}

// Only a directory, reached through links or not, may hold files.
TEST(TargetFolderTest, TellsWhetherADirectoryMayHoldFilesThereAlready)
{
    const PrivateFolder temporary("kobrant-existing");
    ASSERT_TRUE(temporary.isValid());
    const std::filesystem::path folder = temporary.folderPath();
    std::filesystem::create_directories(folder / "docs/sub");
    std::ofstream(folder / "top.txt").close();
    // A relative target is resolved from the link's own folder, so this leads to the docs folder
    // beside it.
    std::filesystem::create_directory_symlink("docs", folder / "linked");
    std::filesystem::create_symlink("nowhere", folder / "dangling");

    struct Case
    {
        const char *directoryPath;
        bool mayHold;
    };
    ExistingFileCounter counter(temporary.folderPath());
    // "linked/sub/" passes through a link in the middle of the path. The last two exist by name,
    // but one is a file and the other a link that leads nowhere.
    for (const Case c :
         {Case{"", true}, Case{"docs/", true}, Case{"docs/sub/", true}, Case{"linked/sub/", true}, Case{"gone/", false},
          Case{"docs/gone/", false}, Case{"top.txt/", false}, Case{"dangling/", false}})
        EXPECT_EQ(counter.mayHoldFiles(c.directoryPath), c.mayHold) << c.directoryPath;
    EXPECT_EQ(counter.count(), 0u) << "asking counts nothing";
}

} // namespace
