#include "browser/CatalogueBrowser.h"

#include "browser/CatalogueFileDialog.h"
#include "catalogue/Catalogue.h"
#include "platform/system/PrivateFolder.h"
#include "platform/system/ProgramDirectory.h"
#include "tests/browser/BrowserTree.h"
#include "tests/support/ChildProcesses.h"
#include "tests/support/MessageBoxAnswerer.h"
#include "tests/support/ProgramStateGuard.h"
#include "tests/support/StandInProgram.h"
#include "tests/support/TestApplication.h"
#include "tests/support/TestFiles.h"

#include <QApplication>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QTreeView>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <thread>

namespace {

namespace fs = std::filesystem;
using Lines = std::vector<std::string>;

// Goes two levels up from KOBRANT_TEST_DATA, then down into catalogue/data. A slash at the end of
// the macro would use up one of the two steps, because parent_path() would then remove only the
// slash.
const fs::path catalogueData = fs::path(KOBRANT_TEST_DATA).parent_path().parent_path() / "catalogue" / "data";

// The browser on a stand-in main window, with a program folder of its own: the built TAR.EXE
// and a TAPE.EXE that notes each call in the file "rewinds".
class ArchiveCatalogueTest : public testing::Test
{
protected:
    // The browser is already constructed as a member when this runs. Both programs and
    // programDirectory are in place before it is shown and before a test can click anything.
    void SetUp() override
    {
        fs::create_directories(folder / "program");
        fs::copy_file(fs::path(KOBRANT_PROGRAM_DIR) / "TAR.EXE", folder / "program" / "TAR.EXE");
        writeStandInProgram(folder / "program" / "TAPE.EXE",
                            "echo \"$1 $TAPE\" >> '" + (folder / "rewinds").string() + "'");
        programDirectory = (folder / "program").string() + "/";
        // The callbacks read `answer` and `archive` when they are called, not now, so a test may
        // change either member at any time before its click.
        browser.fileChooser = [this](QWidget *, const std::string &) { return answer; };
        browser.archiveSource = [this] { return archive; };
        browser.archiveChosen = [this](const std::string &chosen) { chosenArchives.push_back(chosen); };
        browser.show();
    }

    // copy_file() without options throws when the target exists. A test that uses a name a second
    // time must remove the file first, as the misfit test does with home.dir.
    std::string copy(const std::string &fixture, const std::string &name)
    {
        fs::copy_file(catalogueData / fixture, folder / name);
        return (folder / name).string();
    }

    // The answer is set before the click because the click is what asks the file chooser. The same
    // button cancels while a load runs, so call this only when no load is under way, and follow it
    // with waitForTheLoad().
    void clickLoad(const std::string &path)
    {
        answer = path;
        QTest::mouseClick(browser.loadButton.widget(), Qt::LeftButton);
    }

    void waitForTheLoad()
    {
        // Waits for both the load and the fit check. Waiting for the load alone would let a test
        // look at the misfit text before the check had decided on it. The extra round of events
        // afterwards delivers what was posted as the two ended.
        pumpEventsUntil([this] { return !browser.isLoading() && !browser.fitCheck.isRunning(); });
        QApplication::processEvents();
    }

    // Loads a copy of `fixture` as first.dir, the catalogue shown before, and marks its first
    // entry with Return; gives the copy's path.
    std::string loadWithFirstEntryMarked(const std::string &fixture)
    {
        const std::string first = copy(fixture, "first.dir");
        clickLoad(first);
        waitForTheLoad();
        // Return acts on the current row, so the first top-level row is made current before the
        // key is sent.
        QTreeView &view = *browser.container.widget();
        view.setCurrentIndex(view.model()->index(0, 0));
        QTest::keyClick(&view, Qt::Key_Return);
        return first;
    }

    // Gives the bare names directly in the folder, subfolders such as "program" included, without
    // going into them. They are sorted because a directory iterator promises no order, and the
    // tests compare whole lists.
    Lines filesIn(const fs::path &path) const
    {
        Lines names;
        for (const fs::directory_entry &entry : fs::directory_iterator(path))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    // First: the browser is made from the library's template.
    const ProgramStateGuard programState;
    MessageBoxAnswerer answerer;
    // The order of these members matters: `folder` is initialized from `temporary`, and `browser`
    // from `owner`. Destruction runs in reverse, so the browser goes before its owner, the private
    // folder and the message box answerer.
    const PrivateFolder temporary{"kobrant-archive-catalogue"};
    const fs::path folder = temporary.folderPath();
    IFrameWindow owner{100};
    CatalogueBrowser browser{owner};
    // Empty until clickLoad() sets it; the file chooser hands it to the browser as it stands.
    std::optional<std::string> answer;
    // What archiveSource names. The default is a device, not a regular file; tests of the fit
    // check or the tape put a path of their own here before they click.
    std::string archive = "/dev/null";
    // Every path handed to archiveChosen, in the order of the calls, so back() is the latest.
    Lines chosenArchives;
};

// The catalogue's name comes from the archive's: home.dir.bak loses only .bak and becomes
// home.dir.dir, while home.tar.gz loses both endings and becomes home.dir.
TEST_F(ArchiveCatalogueTest, AnArchivePickedAsCatalogueIsListedIntoOneWhenTheUserSaysYes)
{
    struct Case
    {
        const char *fixture;
        const char *name;
        const char *catalogue;
    };
    // Told by the content: a plain tar named like a catalogue, a gzip-compressed one.
    for (const Case c :
         {Case{"fit.tar", "home.dir.bak", "home.dir.dir"}, Case{"fit.tar.gz", "home.tar.gz", "home.dir"}}) {
        const std::string path = copy(c.fixture, c.name);
        // The answerer keeps the boxes of earlier turns, so without this the second turn would
        // also find the first turn's question.
        answerer.boxes.clear();
        answerer.answerQuestionsWith(QStringLiteral("Yes"));
        clickLoad(path);
        waitForTheLoad();
        EXPECT_EQ(answerer.texts(),
                  QStringList{QString::fromLatin1(c.name) + " is an archive. List it now to make its catalogue?"});
        const std::string made = (folder / c.catalogue).string();
        EXPECT_EQ(browser.shownCatalogue(), made);
        // Both archives must give the same bytes as the one expected listing, so the compression
        // leaves no trace in the catalogue.
        EXPECT_EQ(readFile(made), readFile(catalogueData / "fit-tarexe-tR.dir")) << c.name;
        EXPECT_EQ(recordLines(browser.container), (Lines{"./ (0)", "  deep/ (0)"}));
        EXPECT_EQ(chosenArchives.back(), path);
        EXPECT_FALSE(browser.misfitText.isVisible());
        EXPECT_EQ(browser.loadButton.text(), QStringLiteral("&Load catalogue…"));
    }
    EXPECT_EQ(chosenArchives.size(), 2U);
    EXPECT_EQ(filesIn(folder), (Lines{"home.dir", "home.dir.bak", "home.dir.dir", "home.tar.gz", "program"}));
}

TEST_F(ArchiveCatalogueTest, NoKeepsTheCatalogueShown)
{
    // A catalogue is loaded first so that keeping it can be told from showing nothing. Loading it
    // does not call archiveChosen either, which is why the list of chosen archives is still empty
    // at the end.
    const std::string first = copy("fit-tarexe-tR.dir", "first.dir");
    clickLoad(first);
    waitForTheLoad();
    const std::string path = copy("fit.tar", "home.tar");
    answerer.answerQuestionsWith(QStringLiteral("No"));
    clickLoad(path);
    waitForTheLoad();
    EXPECT_EQ(answerer.texts(), QStringList{"home.tar is an archive. List it now to make its catalogue?"});
    EXPECT_EQ(browser.shownCatalogue(), first);
    EXPECT_EQ(recordLines(browser.container), (Lines{"./ (0)", "  deep/ (0)"}));
    EXPECT_TRUE(chosenArchives.empty());
    EXPECT_EQ(filesIn(folder), (Lines{"first.dir", "home.tar", "program"}));
}

TEST_F(ArchiveCatalogueTest, CancelStopsTheListingAndLeavesNothing)
{
    // An archiver that never ends.
    writeStandInProgram(folder / "program" / "TAR.EXE", "echo 'blk 0 partial'; exec sleep 60");
    const std::string path = copy("fit.tar", "home.tar");
    answerer.answerQuestionsWith(QStringLiteral("Yes"));
    clickLoad(path);
    auto *bar = browser.widget()->findChild<QProgressBar *>(QStringLiteral("listingProgress"));
    // Waits until the listing is visibly under way. A click sent earlier could miss the stage that
    // this test wants to cancel.
    pumpEventsUntil([&] { return bar->isVisible() && browser.listingText.text().contains("home.tar"); });
    EXPECT_EQ(browser.loadButton.text(), QStringLiteral("&Cancel load"));
    QTest::mouseClick(browser.loadButton.widget(), Qt::LeftButton);
    waitForTheLoad();
    EXPECT_FALSE(bar->isVisible());
    EXPECT_FALSE(browser.listingText.isVisible());
    EXPECT_EQ(browser.shownCatalogue(), "");
    // The archiver had already written one line, yet no home.dir and no working file may remain.
    EXPECT_EQ(filesIn(folder), (Lines{"home.tar", "program"}));
    EXPECT_FALSE(hasChildProcesses()) << "the archiver still runs or is left unreaped";
}

// The archiver writes part of a listing and then ends with 2. The question comes first and the
// report second, and the report carries that result code.
TEST_F(ArchiveCatalogueTest, AFailingListingIsReportedAndLeavesNothing)
{
    writeStandInProgram(folder / "program" / "TAR.EXE", "echo 'blk 0 partial'; exit 2");
    const std::string path = copy("fit.tar", "home.tar");
    answerer.answerQuestionsWith(QStringLiteral("Yes"));
    clickLoad(path);
    waitForTheLoad();
    EXPECT_EQ(
        answerer.texts(),
        (QStringList{"home.tar is an archive. List it now to make its catalogue?",
                     "Listing home.tar failed: the archiver ended with result code 2. No catalogue was written."}));
    EXPECT_EQ(filesIn(folder), (Lines{"home.tar", "program"}));
}

// The listing is read into the catalogue while the archiver writes it: an archiver that has
// written a whole listing and then fails, or is cancelled, leaves the catalogue before, its tree
// and its marks, and no catalogue file; so does a listing that is none, which is kept as written.
TEST_F(ArchiveCatalogueTest, AListingThatFailsIsCancelledOrDamagedKeepsTheCatalogueBefore)
{
    const std::string first = loadWithFirstEntryMarked("tarexe-tR.dir");
    QTreeView &view = *browser.container.widget();
    const Lines marked = recordLines(browser.container);
    const auto counts = markCounts();
    // Without a mark the later comparisons of marks would prove nothing, so the test stops here if
    // there is none.
    ASSERT_NE(counts, std::make_pair(0, 0));
    // More lines than the parser reads ahead, so that it has begun to file them.
    const std::string listing =
        "for i in $(seq 100); do cat '" + (catalogueData / "fit-tarexe-tR.dir").string() + "'; done";
    struct Case
    {
        std::string archiver;
        bool cancel;
        QString message;
        Lines files;
    };
    // The sorted names expected when no catalogue file was made: home.dir is missing from them.
    const Lines nothingMade{"first.dir", "home.tar", "program"};
    // The order of the cases matters. In the last one the archiver itself ends well, so home.dir
    // stays in the folder as written; a case after it would find that file among its names.
    const Case cases[] = {
        {listing + "; exit 2", false,
         "Listing home.tar failed: the archiver ended with result code 2. No catalogue was written.", nothingMade},
        {listing + "; exec sleep 60", true, QString(), nothingMade},
        // A zero byte before the first member line: no catalogue, whatever follows.
        {"printf 'x\\000y\\n'; " + listing,
         false,
         QString::fromStdString((folder / "home.dir").string()) +
             " is no catalogue.\nExpected a listing of an archive made by TAR.EXE -t, GNU tar -tv or bsdtar -tv.",
         {"first.dir", "home.dir", "home.tar", "program"}},
    };
    // Copied once before the loop, because copy() throws when the name is already there.
    const std::string path = copy("fit.tar", "home.tar");
    for (const Case &c : cases) {
        writeStandInProgram(folder / "program" / "TAR.EXE", c.archiver);
        answerer.boxes.clear();
        answerer.answerQuestionsWith(QStringLiteral("Yes"));
        clickLoad(path);
        if (c.cancel) {
            // The listing's lines are being filed once the tree has gone.
            pumpEventsUntil([&] { return !view.isVisible(); });
            QTest::mouseClick(browser.loadButton.widget(), Qt::LeftButton);
        }
        waitForTheLoad();
        QStringList shown{"home.tar is an archive. List it now to make its catalogue?"};
        // A cancelled listing is not reported, so an empty message stands for the question alone.
        if (!c.message.isEmpty())
            shown.append(c.message);
        EXPECT_EQ(answerer.texts(), shown) << c.archiver;
        EXPECT_TRUE(view.isVisible()) << c.archiver;
        EXPECT_EQ(recordLines(browser.container), marked) << c.archiver;
        EXPECT_EQ(markCounts(), counts) << c.archiver;
        EXPECT_EQ(browser.shownCatalogue(), first) << c.archiver;
        EXPECT_TRUE(chosenArchives.empty()) << c.archiver;
        EXPECT_EQ(filesIn(folder), c.files) << c.archiver;
    }
}

// While the listing arrives, the folders it has left show in a tree of their own, which opens but
// takes no marks; once it has ended, the browser's tree is what a load of the catalogue file
// shows. A cancel then leaves the catalogue before with its marks.
TEST_F(ArchiveCatalogueTest, TheFoldersListedSoFarCanBeOpenedWhileTheListingGoesOn)
{
    const std::string first = loadWithFirstEntryMarked("tarexe-tR.dir");
    QTreeView &view = *browser.container.widget();
    const Lines marked = recordLines(browser.container);
    const auto counts = markCounts();
    // The pieces of the listing. Each `\\n` reaches the shell as `\n`, which its printf turns into
    // a line end.
    const std::string line = "-rw-r--r-- 1 root root 2 2024-01-01 00:00 ";
    const std::string directory = "drwxr-xr-x 1 root root 0 2024-01-01 00:00 ";
    const std::string part = "blk 0 " + directory + "etc/\\nblk 1 " + line + "etc/group\\nblk 3 " + line +
                             "etc/hosts\\nblk 5 " + directory + "home/\\nblk 6 " + directory + "home/ann/\\nblk 7 " +
                             line + "home/ann/notes.txt\\nblk 9 " + line + "home/ann/todo.txt\\n";
    // Comes last and goes back to folders already left: a file for etc/ and a folder for
    // home/ann/. The finished tree has to take these in along with README, the only file at the
    // top level.
    const std::string rest = "blk 8 " + line + "home/bob/todo\\nblk 10 " + line + "etc/passwd\\nblk 12 " + line +
                             "README\\nblk 14 " + directory + "home/ann/old/\\n";
    // Small folders show with the folder above them: home/ann/ holds enough to show on its own.
    // The catalogue is read in pieces of 64 KiB: the files of home/bob/ fill two more of them.
    auto files = [&](const std::string &folder, int count) {
        // `folder` here is the parameter, not the fixture's member. With either folder a line is
        // 64 bytes long, so 1024 lines fill a piece of 64 KiB, and the 3000 lines of home/bob make
        // 192000 bytes. The four digits make the order of the names that of the numbers.
        return "for i in $(seq " + std::to_string(count) + "); do printf 'blk 13 " + line + folder +
               "/f%04d\\n' $i; done; ";
    };
    // The archiver polls for this file and holds back the rest of the listing until it exists,
    // which keeps the listing at home/bob for as long as the test needs.
    const fs::path go = folder / "go";
    writeStandInProgram(folder / "program" / "TAR.EXE", "printf '" + part + "'; " + files("home/ann", 1500) +
                                                            "printf 'blk 11 " + directory + "home/bob/\\n'; " +
                                                            files("home/bob", 3000) + "while [ ! -e '" + go.string() +
                                                            "' ]; do sleep 0.02; done; printf '" + rest + "'");
    QTreeView &preview = *browser.listingPreview.container().widget();
    const std::string path = copy("fit.tar", "home.tar");
    // The cancelled turn must come first. The other one creates `go`, and once that exists the
    // archiver no longer waits.
    for (const bool cancel : {true, false}) {
        answerer.answerQuestionsWith(QStringLiteral("Yes"));
        clickLoad(path);
        // The folders etc/ and home/ann/ have been left, so they show; home/bob/ is still being
        // listed and is missing.
        const Lines listedSoFar{"etc/ (0)", "  group (0)", "home/ (0)", "  ann/ (0)", "    f0001 (0)"};
        pumpEventsUntil([&] { return recordLines(browser.listingPreview.container()) == listedSoFar; });
        EXPECT_TRUE(preview.isVisible());
        EXPECT_FALSE(view.isVisible());
        // Opened, a folder shows what it holds; Return marks nothing.
        preview.setCurrentIndex(preview.model()->index(1, 0));
        QTest::keyClick(&preview, Qt::Key_Right);
        // Row 1 at the top is home/, and its first row is ann/.
        preview.setCurrentIndex(preview.model()->index(0, 0, preview.model()->index(1, 0)));
        QTest::keyClick(&preview, Qt::Key_Right);
        QTest::keyClick(&preview, Qt::Key_Return);
        const Lines opened = recordLines(browser.listingPreview.container());
        ASSERT_EQ(opened.size(), 4u + 1502u);
        EXPECT_EQ(Lines(opened.end() - 3, opened.end()),
                  (Lines{"    f1500 (0)", "    notes.txt (0)", "    todo.txt (0)"}));
        EXPECT_EQ(markCounts(), counts);
        if (cancel) {
            QTest::mouseClick(browser.loadButton.widget(), Qt::LeftButton);
            waitForTheLoad();
            EXPECT_FALSE(preview.isVisible());
            EXPECT_TRUE(view.isVisible());
            EXPECT_EQ(recordLines(browser.container), marked);
            EXPECT_EQ(markCounts(), counts);
            EXPECT_EQ(browser.shownCatalogue(), first);
            continue;
        }
        writeFile(go, "\n");
        waitForTheLoad();
        EXPECT_FALSE(preview.isVisible());
        EXPECT_TRUE(view.isVisible());
        // The finished listing has replaced the catalogue before, and that one's marks went with
        // it.
        EXPECT_EQ(markCounts(), std::make_pair(0, 0));
        const Lines listed = recordLines(browser.container);
        const QString summary = browser.markedText.text();
        // Loads the file that the listing has just written. Tree and summary must come out the
        // same as when the listing was read on arrival.
        clickLoad((folder / "home.dir").string());
        waitForTheLoad();
        EXPECT_EQ(recordLines(browser.container), listed);
        EXPECT_EQ(browser.markedText.text(), summary);
        EXPECT_EQ(listed, (Lines{"etc/ (0)", "  group (0)", "home/ (0)", "  ann/ (0)", "README (0)"}));
    }
}

TEST_F(ArchiveCatalogueTest, ACatalogueThatDoesNotFitItsArchiveSaysSoAndListsItAnew)
{
    // Set before the first load, since the fit check compares the catalogue with what
    // archiveSource names.
    archive = copy("fit.tar", "home.tar");
    struct Case
    {
        const char *catalogue;
        QString shown;
    };
    const Case cases[] = {
        {"fit-foreign-tvR.dir", "home.dir does not fit home.tar: block 1 holds ./deep/, not ./var/. Restores will "
                                "read the whole archive."},
        {"fit-stale-tvR.dir", "home.dir does not fit home.tar: block 21 holds no member header, not ./home/. "
                              "Restores will read the whole archive."},
        {"fit-gnu-tvR.dir", QString()},
    };
    for (const Case &c : cases) {
        // copy() would throw on the home.dir of the turn before. On the first turn there is
        // nothing to remove, which is no error.
        fs::remove(folder / "home.dir");
        clickLoad(copy(c.catalogue, "home.dir"));
        waitForTheLoad();
        EXPECT_EQ(browser.misfitText.isVisible(), !c.shown.isEmpty()) << c.catalogue;
        EXPECT_EQ(browser.relistButton.isVisible(), !c.shown.isEmpty()) << c.catalogue;
        if (!c.shown.isEmpty()) {
            EXPECT_EQ(browser.misfitText.text(), c.shown);
        }
    }
    // The last case fitted its archive and offered no button, so a misfit is loaded once more to
    // have one to click.
    fs::remove(folder / "home.dir");
    clickLoad(copy("fit-foreign-tvR.dir", "home.dir"));
    waitForTheLoad();
    ASSERT_TRUE(browser.relistButton.isVisible());
    QTest::mouseClick(browser.relistButton.widget(), Qt::LeftButton);
    waitForTheLoad();
    EXPECT_FALSE(browser.misfitText.isVisible());
    EXPECT_EQ(browser.shownCatalogue(), (folder / "home.dir").string());
    EXPECT_EQ(readFile(folder / "home.dir"), readFile(catalogueData / "fit-tarexe-tR.dir"));
    // One entry only: the relisting names the archive, while the loads of catalogue files before
    // it named none.
    EXPECT_EQ(chosenArchives, Lines{archive});
}

TEST_F(ArchiveCatalogueTest, TheCheckLeavesAPipeOrDeviceUnopened)
{
    // A job's slow tape: a pipe whose writer waits in open() for a reader, which the check
    // must not be.
    archive = (folder / "tape").string();
    ASSERT_EQ(::mkfifo(archive.c_str(), 0600), 0);
    // Written by the writer's thread and read by the test's, hence atomic.
    std::atomic<bool> writerOpened{false};
    std::thread writer([this, &writerOpened] {
        // Opening a pipe for writing blocks until some process opens it for reading, so the flag
        // turns true as soon as anybody does.
        const int fd = ::open(archive.c_str(), O_WRONLY);
        writerOpened = true;
        ::close(fd);
    });
    clickLoad(copy("fit-gnu-tvR.dir", "home.dir"));
    waitForTheLoad();
    EXPECT_EQ(browser.shownCatalogue(), (folder / "home.dir").string());
    // Must be read before the test opens its own reader below. It is an EXPECT because a return
    // from here would destroy a thread not yet joined, which ends the program.
    EXPECT_FALSE(writerOpened) << "the check opened the pipe";
    // The test's own reader lets the writer go.
    const int reader = ::open(archive.c_str(), O_RDONLY);
    // Only after the reader is open can the writer get past its open(), so an earlier join would
    // wait for ever.
    writer.join();
    ::close(reader);
}

TEST_F(ArchiveCatalogueTest, ReadCatalogueFromTapeRewindsListsAndRewinds)
{
    // The tape is what archiveSource names; a file stands in for the device.
    archive = copy("fit.tar", "nst0");
    QTest::mouseClick(browser.tapeButton.widget(), Qt::LeftButton);
    waitForTheLoad();
    const std::string rewinds = readFile(folder / "rewinds");
    // One line for each call of TAPE.EXE: one rewind before the listing and one after it.
    EXPECT_EQ(std::count(rewinds.begin(), rewinds.end(), '\n'), 2) << rewinds;
    EXPECT_TRUE(rewinds.starts_with("REWIND ")) << rewinds;
    EXPECT_EQ(browser.shownCatalogue(), (folder / "nst0.dir").string());
    EXPECT_EQ(recordLines(browser.container), (Lines{"./ (0)", "  deep/ (0)"}));
    EXPECT_EQ(chosenArchives, Lines{archive});
}

TEST_F(ArchiveCatalogueTest, AFailingRewindIsReportedAndNothingIsLoaded)
{
    archive = copy("fit.tar", "nst0");
    const std::string once = (folder / "rewound").string();
    struct Case
    {
        std::string tape;
        Lines files;
    };
    // The rewind before the listing fails, or the one after it, which leaves the catalogue made.
    const Case cases[] = {
        {"exit 5", {"nst0", "program"}},
        {"[ -e '" + once + "' ] && exit 5; touch '" + once + "'", {"nst0", "nst0.dir", "program", "rewound"}},
    };
    for (const Case &c : cases) {
        writeStandInProgram(folder / "program" / "TAPE.EXE", c.tape);
        answerer.boxes.clear();
        QTest::mouseClick(browser.tapeButton.widget(), Qt::LeftButton);
        waitForTheLoad();
        EXPECT_EQ(answerer.texts(),
                  QStringList{QString::fromStdString("Rewinding the tape " + archive + " failed with result code 5.")})
            << c.tape;
        EXPECT_EQ(browser.shownCatalogue(), "") << c.tape;
        EXPECT_EQ(recordLines(browser.container), Lines{}) << c.tape;
        EXPECT_TRUE(chosenArchives.empty()) << c.tape;
        EXPECT_EQ(filesIn(folder), c.files) << c.tape;
        // After a failure the button has to be ready for another try.
        EXPECT_TRUE(browser.tapeButton.isEnabled()) << c.tape;
    }
}

} // namespace
