/*
 * Checks how a directory for temporary files is chosen and how a PrivateFolder is made in it, held
 * and removed. The choice is tested first as a plain rule on mode and owner, then through the
 * environment variables that feed it. The folder tests let the object go out of scope and look at
 * the disk afterwards, because the removal happens in its destructor.
 */
#include "platform/system/PrivateFolder.h"

#include "tests/support/TestFiles.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// Sets an environment variable for the life of the object, or takes it away for nullptr.
class ScopedVariable
{
public:
    // The name is kept as a pointer and must outlive the object. The previous value is copied,
    // since setenv may invalidate what getenv returned.
    ScopedVariable(const char *name, const char *value) : name(name)
    {
        if (const char *previous = std::getenv(name))
            saved = previous;
        if (value != nullptr)
            ::setenv(name, value, 1);
        else
            ::unsetenv(name);
    }
    // A variable that was unset before is unset again rather than left empty, a difference that
    // programs can see.
    ~ScopedVariable()
    {
        if (saved)
            ::setenv(name, saved->c_str(), 1);
        else
            ::unsetenv(name);
    }
    // A copy would restore the variable a second time, possibly over a newer value.
    ScopedVariable(const ScopedVariable &) = delete;
    ScopedVariable &operator=(const ScopedVariable &) = delete;

private:
    const char *name;
    std::optional<std::string> saved;
};

TEST(PrivateFolderTest, ATemporaryDirectoryIsSafeOnlyWhenOthersCannotReplaceWhatIsInIt)
{
    // Mode, owner and user are passed as numbers, so directories of other users can be tried
    // without making any. The owner must be this user or root, and if group or others can write,
    // the sticky bit must be set. So 0770 fails and 01777 passes, but 01777 owned by 1001 fails,
    // because the sticky bit does not hold back the directory's owner.
    constexpr uid_t self = 1000;
    const struct
    {
        const char *what;
        mode_t mode;
        uid_t owner;
        bool safe;
    } cases[] = {
        {"the user's own, writable by the user alone", 0700, self, true},
        {"root's, open to all with the sticky bit, like /tmp", 01777, 0, true},
        {"the user's own, open to all with the sticky bit", 01777, self, true},
        {"open to all without the sticky bit", 0777, self, false},
        {"root's, open to all without the sticky bit", 0777, 0, false},
        {"writable by the group without the sticky bit", 0770, self, false},
        {"another user's, however closed", 0700, 1001, false},
        {"another user's with the sticky bit", 01777, 1001, false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(temporaryDirectoryIsSafe(c.mode, c.owner, self), c.safe) << c.what;
}

TEST(PrivateFolderTest, AnUnsafeTmpdirIsRefusedForTheRuntimeDirectoryOrTmp)
{
    const PrivateFolder base("kobrant-choice");
    ASSERT_TRUE(base.isValid());
    const fs::path open = fs::path(base.folderPath()) / "open";
    const fs::path closed = fs::path(base.folderPath()) / "closed";
    fs::create_directory(open);
    // Set separately, as the umask reduces the mode that create_directory gives. The result is
    // 0777 without the sticky bit.
    fs::permissions(open, fs::perms::all);
    fs::create_directory(closed);
    fs::permissions(closed, fs::perms::owner_all);
    const fs::path missing = fs::path(base.folderPath()) / "missing";
    // The cases hold pointers into the paths above, which therefore have to outlive them. A
    // nullptr takes the variable away for that case.
    const struct
    {
        const char *what;
        const char *tmpdir;
        const char *runtime;
        std::string path;
        std::string refused;
    } cases[] = {
        {"a safe TMPDIR", closed.c_str(), nullptr, closed.string(), ""},
        {"an open TMPDIR gives way to the runtime directory", open.c_str(), closed.c_str(), closed.string(),
         open.string()},
        {"and to /tmp without one", open.c_str(), nullptr, "/tmp", open.string()},
        {"an open runtime directory is passed over too", open.c_str(), open.c_str(), "/tmp", open.string()},
        {"a missing TMPDIR is left for the folder's making to report", missing.c_str(), nullptr, missing.string(), ""},
        {"no TMPDIR", nullptr, closed.c_str(), closed.string(), ""},
        {"a relative TMPDIR is none", "relative", nullptr, "/tmp", ""},
    };
    for (const auto &c : cases) {
        // Both variables are set anew on each pass and restored at its end, so no case sees the
        // values of the one before.
        const ScopedVariable tmpdir("TMPDIR", c.tmpdir);
        const ScopedVariable runtime("XDG_RUNTIME_DIR", c.runtime);
        const TemporaryDirectory chosen = chooseTemporaryDirectory();
        EXPECT_EQ(chosen.path, c.path) << c.what;
        EXPECT_EQ(chosen.refused, c.refused) << c.what;
    }
}

TEST(PrivateFolderTest, TheFolderIsHeldOpenPrivateAndItsContentsGoWithoutFollowingLinks)
{
    const PrivateFolder outside("kobrant-outside");
    const fs::path kept = fs::path(outside.folderPath()) / "kept";
    writeFile(kept, "kept");
    std::string path;
    {
        const PrivateFolder folder("kobrant-held");
        ASSERT_TRUE(folder.isValid());
        path = folder.folderPath();
        struct stat status
        {};
        // The status is taken through the held descriptor, so it tells of the folder itself and
        // not of whatever stands at its path.
        ASSERT_EQ(::fstat(folder.descriptor(), &status), 0);
        EXPECT_EQ(status.st_mode & 07777, 0700u);
        EXPECT_EQ(status.st_uid, ::geteuid());
        writeFile(fs::path(path) / "a" / "b" / "file", "x");
        // A link to a folder outside, placed one level down: the removal has to delete the link
        // and not go through it to the file kept there.
        fs::create_directory_symlink(outside.folderPath(), fs::path(path) / "a" / "link");
    }
    EXPECT_FALSE(fs::exists(path));
    EXPECT_TRUE(fs::exists(kept)) << "removed through a link";
}

// A umask that takes the owner's writing away still gives a folder that this user can use.
TEST(PrivateFolderTest, AUmaskOfTheOwnersBitsStillGivesAFolderOfModeSevenHundred)
{
    // A mode of 0700 under this umask comes out as 0500, so the folder needs its mode set after it
    // is made. The umask belongs to the whole process and is put back before any assertion can
    // leave the test.
    const mode_t previous = ::umask(0277);
    const PrivateFolder folder("kobrant-umask");
    ::umask(previous);
    ASSERT_TRUE(folder.isValid()) << folder.failure();
    struct stat status
    {};
    ASSERT_EQ(::fstat(folder.descriptor(), &status), 0);
    EXPECT_EQ(status.st_mode & 07777, 0700u);
}

// The folder renamed away by someone else and another put at its name: the folder it holds is
// emptied, and what stands at the name is left alone.
TEST(PrivateFolderTest, WhatWasPutInTheFoldersPlaceIsLeftAlone)
{
    const PrivateFolder base("kobrant-swap");
    const fs::path moved = fs::path(base.folderPath()) / "moved";
    std::string path;
    {
        const PrivateFolder folder("kobrant-swapped");
        path = folder.folderPath();
        writeFile(fs::path(path) / "marked.lst", "ours");
        // An open descriptor follows the directory to its new name, so the destructor can still
        // empty it there while the path leads to a different folder.
        fs::rename(path, moved);
        fs::create_directory(path);
        writeFile(fs::path(path) / "theirs", "theirs");
    }
    EXPECT_TRUE(fs::exists(fs::path(path) / "theirs"));
    // The moved folder is emptied but stays; it goes when base is removed.
    EXPECT_TRUE(fs::is_empty(moved));
    fs::remove_all(path);
}

} // namespace
