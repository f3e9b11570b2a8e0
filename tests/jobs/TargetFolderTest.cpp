#include "jobs/TargetFolder.h"

#include "platform/system/PrivateFolder.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

TEST(TargetFolderTest, TellsTheFoldersOfTheRunningSystemHoweverWritten)
{
    struct Case
    {
        const char *folder;
        bool system;
    };
    for (const Case c : {Case{"/", true}, Case{"//", true}, Case{"/usr", true}, Case{"/usr/", true},
                         Case{"//etc/.", true}, Case{"/opt/x/..", true}, Case{"/var", true}, Case{"/boot", true},
                         Case{"/bin", true}, Case{"/lib", true}, Case{"/sbin", true}, Case{"/var/tmp", false},
                         Case{"/srv/restore", false}, Case{"/usr/local/src", false}, Case{"/home", false}})
        EXPECT_EQ(isSystemFolder(c.folder), c.system) << c.folder;

    const PrivateFolder temporary("kobrant-target");
    ASSERT_TRUE(temporary.isValid());
    const std::filesystem::path link = std::filesystem::path(temporary.folderPath()) / "etc link";
    std::filesystem::create_directory_symlink("/etc", link);
    EXPECT_TRUE(isSystemFolder(link.string())) << "reached through a link";
    EXPECT_FALSE(isSystemFolder(temporary.folderPath()));
}

} // namespace
