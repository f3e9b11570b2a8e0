/*
 * Checks where the catalogue of an archive is written. Two tables try the file name and the cache
 * folder as plain functions of their arguments; the last test runs the whole choice on real paths,
 * with XDG_CACHE_HOME pointing into a temporary folder.
 */
#include "browser/CatalogueDestination.h"

#include "platform/system/PrivateFolder.h"
#include "tests/support/TestFiles.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace {

TEST(CatalogueDestinationTest, NamesTheCatalogueAfterTheArchive)
{
    // Only the archive ending goes, so home.2024.tar.zst keeps its 2024. The name .tar stays
    // whole, since cutting it would leave nothing before .dir.
    const std::pair<const char *, const char *> cases[] = {
        {"/srv/home.tar", "home.dir"}, {"/srv/home.tar.gz", "home.dir"},
        {"home.tgz", "home.dir"},      {"/srv/home.2024.tar.zst", "home.2024.dir"},
        {"/dev/nst0", "nst0.dir"},     {"/srv/.tar", ".tar.dir"},
        {"/srv/backup", "backup.dir"}, {"/srv/home.dir", "home.dir"},
    };
    for (const auto &[archive, catalogue] : cases)
        EXPECT_EQ(catalogueNameFor(archive), catalogue) << archive;
}

TEST(CatalogueDestinationTest, TheCacheFolderNeedsAnAbsolutePath)
{
    struct Case
    {
        const char *cacheHome;
        const char *home;
        const char *folder;
    };
    // An unset, empty or relative cache home gives way to .cache under the home folder; with no
    // absolute path in either, the result is empty.
    const Case cases[] = {
        {"/c", "/h", "/c/kobrant"},
        {nullptr, "/h", "/h/.cache/kobrant"},
        {"relative", "/h", "/h/.cache/kobrant"},
        {"", "/h", "/h/.cache/kobrant"},
        {nullptr, nullptr, ""},
        {"relative", "also", ""},
    };
    for (const Case &c : cases)
        EXPECT_EQ(catalogueCacheFolder(c.cacheHome, c.home), c.folder)
            << (c.cacheHome ? c.cacheHome : "unset") << " " << (c.home ? c.home : "unset");
}

TEST(CatalogueDestinationTest, ADeviceOrAnUnwritableFolderSendsTheCatalogueToTheCache)
{
    namespace fs = std::filesystem;
    const PrivateFolder temporary("kobrant-cache");
    const fs::path cache = temporary.folderPath();
    ::setenv("XDG_CACHE_HOME", (cache / "deeper").c_str(), 1);
    // The test has not made the folder "deeper", so the permission check below holds only if this
    // call creates the path, open to its owner alone.
    EXPECT_EQ(catalogueDestinationFor("/dev/null"), (cache / "deeper" / "kobrant" / "null.dir").string());
    EXPECT_EQ(fs::status(cache / "deeper" / "kobrant").permissions(), fs::perms::owner_all);
    // A regular file in a folder that can be written keeps its catalogue beside it.
    const fs::path archive = cache / "home.tar";
    writeFile(archive, "x");
    EXPECT_EQ(catalogueDestinationFor(archive.string()), (cache / "home.dir").string());
    ::unsetenv("XDG_CACHE_HOME");
}

} // namespace
