#include "browser/CatalogueDestination.h"

#include <gtest/gtest.h>

namespace {

TEST(CatalogueDestinationTest, NamesTheCatalogueAfterTheArchive)
{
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

} // namespace
