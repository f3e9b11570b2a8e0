/*
 * Sets up and takes down what a job test shares with the whole process: the current folder, the
 * TAPE variable and the list folder's descriptor. SetUp stops at once when the private folder
 * could not be made, since the rest is placed below it.
 */
#include "tests/support/JobFixture.h"

#include "jobs/Job.h"
#include "jobs/ListFile.h"

#include <cstdlib>
#include <fcntl.h>

namespace fs = std::filesystem;

JobFixture::JobFixture(const char *folderPrefix)
    : temporary(folderPrefix), root(temporary.folderPath()), listFileName(root / "list" / listFileLeafName)
{}

void JobFixture::SetUp()
{
    ASSERT_TRUE(temporary.isValid());
    for (const char *folder : {"program", "work", "list"})
        fs::create_directory(root / folder);
    previousDirectory = fs::current_path();
    listFolder.reset(::open((root / "list").c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    listFolderDescriptor = listFolder.get();
    ::setenv("TAPE", "/dev/null", 1);
}

void JobFixture::TearDown()
{
    ::unsetenv("TAPE");
    fs::current_path(previousDirectory);
    deleteListFile();
    // The global only borrowed the number that listFolder owns, so it must not keep it once the
    // fixture's members go.
    listFolderDescriptor = -1;
}

void JobFixture::expectTidy() const
{
    EXPECT_FALSE(fs::exists(listFileName)) << "the list file is left behind";
    EXPECT_EQ(stopRequested, 0);
    EXPECT_EQ(closePending, 0);
}
