#include "jobs/ExtractionMarks.h"

#include "browser/TopLevelFill.h"
#include "catalogue/Catalogue.h"
#include "platform/system/PrivateFolder.h"
#include "tests/browser/BrowserTree.h"
#include "tests/support/ProgramStateGuard.h"
#include "tests/support/TestApplication.h"

#include <QTreeView>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <ostream>

void PrintTo(const ExtractionMarks &marks, std::ostream *out)
{
    *out << marks.summary.directories << " directories, " << marks.summary.files << " files, " << marks.summary.bytes
         << " bytes; needs " << marks.space.bytes << " bytes, " << marks.space.entries << " entries; "
         << marks.existingFiles << " there already";
}

namespace {

namespace fs = std::filesystem;

// The browser's records over a small catalogue: a marked directory counts everything below it in
// the catalogue, opened or not; a partly marked one only what is marked in it. The folder restored
// into holds some of the catalogue's files already.
class ExtractionMarksTest : public testing::Test
{
protected:
    void SetUp() override
    {
        createDirectoryPath("docs/empty/");
        addFilePath("docs/a.txt", {1, unknownModified});
        addFilePath("docs/b.txt", {5000, unknownModified});
        addFilePath("docs/old/c.txt", {4096, unknownModified});
        addFilePath("docs/unknown.txt");
        addFilePath("src/main.c", {10, unknownModified});
        addFilePath("src/big.c", {9000, unknownModified});
        addFilePath("src/link", {0, unknownModified, EntryKind::symbolicLink}, "main.c");
        addFilePath("README", {100, unknownModified});
        addFilePath("new/a/x.txt", {1, unknownModified});
        addFilePath("new/m/y.txt", {1, unknownModified});
        addFilePath("new/z/z.txt", {1, unknownModified});
        computeDirectoryTotals();
        fillTopLevel(container);

        ASSERT_TRUE(temporary.isValid());
        // There already: docs/old/c.txt, src/big.c and src/link (a link whose target is missing),
        // but docs/a.txt is a directory and README is not there at all.
        fs::create_directories(folder / "docs/old");
        fs::create_directories(folder / "docs/a.txt");
        fs::create_directories(folder / "src");
        std::ofstream(folder / "docs/old/c.txt").close();
        std::ofstream(folder / "src/big.c").close();
        fs::create_symlink("nowhere", folder / "src/link");
        // Of new/ only new/m/y.txt, and new/z/z.txt through a link to a folder.
        fs::create_directories(folder / "new/m");
        fs::create_directories(folder / "elsewhere");
        std::ofstream(folder / "new/m/y.txt").close();
        std::ofstream(folder / "elsewhere/z.txt").close();
        fs::create_directory_symlink("../elsewhere", folder / "new/z");
    }

    void open(const std::string &chain) { recordAt(container, chain)->opened(container); }
    ExtractionMarks tally(std::uint64_t blockSize) const
    {
        return tallyExtractionMarks(container, folder.string(), blockSize);
    }

    const ProgramStateGuard programState;
    QTreeView view;
    ICnrCtl container{&view};
    const PrivateFolder temporary{"kobrant-extraction-marks"};
    const fs::path folder = temporary.folderPath();
};

TEST_F(ExtractionMarksTest, OneWalkSumsUpTheMarksTheirRoomAndTheFilesThereAlready)
{
    EXPECT_EQ(tally(4096), ExtractionMarks{}) << "nothing marked";
    // docs/, empty/, old/ and four files, the one of unknown size taking nothing; of them only
    // docs/old/c.txt is there already.
    open("docs");
    EXPECT_EQ(tally(4096), (ExtractionMarks{{3, 4, 1 + 5000 + 4096}, {4096 + 8192 + 4096, 7}, 1}));
    open("README");
    recordAt(container, "src")->branchExpanded(container);
    open("src/big.c");
    open("src/link");
    const ExtractionMarks marked{{3, 7, 1 + 5000 + 4096 + 100 + 9000}, {16384 + 4096 + 12288, 10}, 3};
    EXPECT_EQ(tally(4096), marked);
    EXPECT_EQ(tally(1).space, (SpaceNeed{1 + 5000 + 4096 + 100 + 9000, 10}));
    EXPECT_EQ(tally(1).summary, marked.summary) << "the summary knows no blocks";
}

// A directory that is not in the folder has none of its files there, and its neighbours keep theirs.
TEST_F(ExtractionMarksTest, FilesBelowAMarkedDirectoryAreFoundWhereverTheyAre)
{
    open("new");
    EXPECT_EQ(tally(4096).existingFiles, 2u);
    open("docs");
    EXPECT_EQ(tally(4096).existingFiles, 3u);
}

} // namespace
