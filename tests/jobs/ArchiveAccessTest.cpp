#include "jobs/ArchiveAccess.h"

#include "platform/system/PrivateFolder.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <sys/stat.h>

namespace {

namespace fs = std::filesystem;

// What a job finds of each kind of archive. A named pipe with no writer is looked at without
// being opened, so the probe does not wait for one and no writer sees it.
TEST(ArchiveAccessTest, TellsWhetherTheArchiveCanBeReadAndWhetherItIsAFile)
{
    const PrivateFolder temporary{"kobrant-archive"};
    ASSERT_TRUE(temporary.isValid());
    const fs::path root = temporary.folderPath();
    std::ofstream(root / "home.tar") << "archive";
    fs::create_directory(root / "folder");
    ASSERT_EQ(::mkfifo((root / "pipe").c_str(), 0600), 0);
    fs::create_symlink(root / "gone.tar", root / "dangling");

    struct Case
    {
        std::string path;
        int error;
        bool regularFile;
    };
    const Case cases[] = {
        {(root / "home.tar").string(), 0, true},
        {"/dev/null", 0, false},
        {(root / "pipe").string(), 0, false},
        {(root / "missing.tar").string(), ENOENT, false},
        {(root / "dangling").string(), ENOENT, false},
        {(root / "folder").string(), EISDIR, false},
        {(root / "home.tar" / "x").string(), ENOTDIR, false},
        {"", ENOENT, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.path);
        const ArchiveAccess access = probeArchive(c.path);
        EXPECT_EQ(access.error, c.error);
        EXPECT_EQ(access.regularFile, c.regularFile);
    }
}

} // namespace
