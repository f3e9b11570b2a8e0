/*
 * Drives a real catalogue browser window through its load: button clicks and key presses go in,
 * and the record tree, mark counters, title, labels and message boxes are read back. The fixture
 * replaces the file dialog with a callback that hands out a path chosen by the test, so a click on
 * the load button starts reading that path while the test pumps events until the load is over.
 * Named pipes and /dev/zero hold a load open for the tests that close, cancel or destroy the
 * browser midway. The mark counters and the catalogue are state shared by the whole program, so
 * the order of loading, marking and checking matters throughout.
 */
#include "browser/CatalogueBrowser.h"

#include "browser/CatalogueFileDialog.h"
#include "platform/IResourceLibrary.h"
#include "platform/system/FileIo.h"
#include "platform/system/PrivateFolder.h"
#include "settings/Settings.h"
#include "tests/browser/BrowserTree.h"
#include "tests/support/MessageBoxAnswerer.h"
#include "tests/support/ProgramStateGuard.h"
#include "tests/support/TestApplication.h"
#include "tests/support/TestFiles.h"

#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTreeView>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <random>

namespace {

using Lines = std::vector<std::string>;
namespace fs = std::filesystem;

// Nine lines in no sorted order, with a line of their own for the directories src/lib/, docs/ and
// empty/. Tests also cut this text at fixed places, at its first line break and before the README
// line, so a change here must keep those lines.
constexpr char plainLayout[] = "drwxr-xr-x 1 user group 0 2024-01-01 12:00 src/\n"
                               "-rw-r--r-- 1 user group 5 2024-01-01 12:00 src/main.c\n"
                               "drwxr-xr-x 1 user group 0 2024-01-01 12:00 src/lib/\n"
                               "-rw-r--r-- 1 user group 5 2024-01-01 12:00 src/lib/a.c\n"
                               "-rw-r--r-- 1 user group 5 2024-01-01 12:00 README\n"
                               "drwxr-xr-x 1 user group 0 2024-01-01 12:00 docs/\n"
                               "-rw-r--r-- 1 user group 5 2024-01-01 12:00 docs/guide.txt\n"
                               "drwxr-xr-x 1 user group 0 2024-01-01 12:00 empty/\n"
                               "-rw-r--r-- 1 user group 5 2024-01-01 12:00 AUTHORS\n";

// The same files with a block number before each entry and CRLF line ends. It has no line for
// src/lib/ or docs/, which must come from the paths of the files inside them for the tree to equal
// the one of plainLayout.
constexpr char blockLayout[] = "blk 0 drwxr-xr-x 1 user group 0 2024-01-01 12:00 src/\r\n"
                               "blk 1 -rw-r--r-- 1 user group 5 2024-01-01 12:00 src/main.c\r\n"
                               "blk 3 -rw-r--r-- 1 user group 5 2024-01-01 12:00 src/lib/a.c\r\n"
                               "blk 5 -rw-r--r-- 1 user group 5 2024-01-01 12:00 README\r\n"
                               "blk 7 -rw-r--r-- 1 user group 5 2024-01-01 12:00 docs/guide.txt\r\n"
                               "blk 9 drwxr-xr-x 1 user group 0 2024-01-01 12:00 empty/\r\n"
                               "blk 9 -rw-r--r-- 1 user group 5 2024-01-01 12:00 AUTHORS\r\n";

// String id of the text the load button carries while a load runs.
constexpr int cancelLoad = 470;

// What the tree holds right after a load: directories before files, each group in order of name.
// Below a top-level directory there is at first one record, so src/ shows lib/ but not main.c, and
// a.c is missing too; opening a branch makes the rest. The number in brackets is the mark state, 0
// for unmarked.
const Lines loadedTree{"docs/ (0)",  "  guide.txt (0)", "empty/ (0)", "src/ (0)",
                       "  lib/ (0)", "AUTHORS (0)",     "README (0)"};

// A browser on a stand-in main window, with the file dialog answered by the test.
class CatalogueBrowserTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // The callback reads `answer` when the dialog would open, so a test must set it before the
        // click. An empty optional stands for a dialog the user cancelled.
        browser.fileChooser = [this](QWidget *owner, const std::string &mask) -> std::optional<std::string> {
            ++dialogsShown;
            EXPECT_EQ(owner, browser.widget());
            shownMask = mask;
            return answer;
        };
        browser.show();
    }
    // A file of 10 GB that holds `text` and then only zero bytes, which take no room on disk.
    std::string sparse(const std::string &name, std::string_view text)
    {
        const std::string path = writeFile(folder / name, text);
        // Growing the file appends zero bytes after `text`; 10 << 30 is 10,737,418,240 bytes. With
        // an empty `text` the file is zeros from its first byte.
        fs::resize_file(path, std::uint64_t{10} << 30);
        return path;
    }

    // The user presses the load button, the dialog answers `path`, and the load runs to its end.
    void load(const std::optional<std::string> &path)
    {
        // Set before the click, because the dialog callback returns it during the click.
        answer = path;
        clickLoad();
        pumpEventsUntil([this] { return !browser.isLoading(); });
    }

    // Returns without waiting for the load, which lets a test act while it runs. The same button
    // cancels a running load, so a second call stops it instead of opening the dialog.
    void clickLoad() { QTest::mouseClick(browser.loadButton.widget(), Qt::LeftButton); }

    // Loads `good` and marks its folder src, as the state that a refused or cancelled load keeps.
    void loadAndMarkSrc(const std::string &good)
    {
        // Loading drops earlier marks, so the helper gives the same state when a loop calls it
        // again after other cases.
        load(good);
        QTreeView &view = *browser.container.widget();
        view.setCurrentIndex(viewIndexOf(view, recordAt(browser.container, "src")));
        QTest::keyClick(&view, Qt::Key_Return);
        // The two are src and src/lib. The files main.c and a.c have no records yet, so the file
        // counter stays at 0. A failed ASSERT leaves this helper but not the test that called it.
        ASSERT_EQ(markCounts(), std::make_pair(2, 0));
    }

    // The tree with its marks, the title, the file that jobs name after -D and the catalogue
    // behind the tree are those of loadAndMarkSrc(good); the browser is idle.
    void expectTheMarkedCatalogueOf(const std::string &good)
    {
        // The tree and the counters are compared before the branch is opened below, since opening
        // it adds marked file records.
        EXPECT_EQ(recordLines(browser.container), markedTree);
        EXPECT_EQ(markCounts(), std::make_pair(2, 0));
        EXPECT_EQ(title().toStdString(), "Catalogue - " + good);
        EXPECT_EQ(browser.shownCatalogue(), good);
        EXPECT_EQ(catalogueFileName, good);
        EXPECT_TRUE(isIdle());
        EXPECT_EQ(browser.loadButton.text(), loadButtonText);

        QTreeView &view = *browser.container.widget();
        // Works because the cursor is still on src, where loadAndMarkSrc put it. Opening the
        // branch makes the records of main.c and a.c from the catalogue, and they take over the
        // mark of src, so their appearance as "(1)" shows that both the catalogue and the marks
        // survived.
        QTest::keyClick(&view, Qt::Key_Right);
        EXPECT_EQ(recordLines(browser.container),
                  (Lines{"docs/ (0)", "  guide.txt (0)", "empty/ (0)", "src/ (1)", "  lib/ (1)", "    a.c (1)",
                         "  main.c (1)", "AUTHORS (0)", "README (0)"}))
            << "the catalogue behind the tree is still there";
        QTest::keyClick(&view, Qt::Key_Left);
    }

    QString title() const { return browser.widget()->windowTitle(); }
    bool isIdle() const
    {
        // The load button is enabled during a load as well, as Cancel, so it cannot tell the two
        // states apart. The close button, the visible tree and the hidden loading text do.
        return browser.loadButton.isEnabled() && browser.closeButton.isEnabled() && browser.container.isVisible() &&
               !browser.loadingText.isVisible();
    }

    // Members are built in this order and destroyed in reverse, so the guard outlives the browser
    // and everything else here. `folder` needs `temporary`, and `browser` needs `owner`, to exist
    // before them.
    const ProgramStateGuard programState;
    const PrivateFolder temporary{"kobrant-browser"};
    const fs::path folder = temporary.folderPath();
    IFrameWindow owner{100};
    CatalogueBrowser browser{owner};
    // Taken before any load starts, while the button still has its idle text.
    const QString loadButtonText = browser.loadButton.text();
    // loadedTree with src marked: the mark reaches the lib/ record below it, and the other
    // top-level entries stay at 0.
    const Lines markedTree{"docs/ (0)",  "  guide.txt (0)", "empty/ (0)", "src/ (1)",
                           "  lib/ (1)", "AUTHORS (0)",     "README (0)"};
    std::optional<std::string> answer;
    std::string shownMask;
    // Counts calls of the dialog callback, which shows whether a click opened the dialog or
    // cancelled a load.
    int dialogsShown = 0;
    // Deals with the message boxes that a load brings up and keeps what it saw in `boxes`, so that
    // a test can check the text, icon and buttons afterwards.
    MessageBoxAnswerer answerer;
};

TEST_F(CatalogueBrowserTest, StartsWithNoCatalogueAndAnEmptyTree)
{
    EXPECT_EQ(title(), QStringLiteral("Catalogue - no catalogue loaded"));
    EXPECT_TRUE(isIdle());
    EXPECT_EQ(recordLines(browser.container), Lines{});
    EXPECT_EQ(markCounts(), std::make_pair(0, 0));
    EXPECT_EQ(browser.container.widget()->iconSize(), QSize(25, 25));
}

TEST_F(CatalogueBrowserTest, LoadsEitherLayoutIntoTheTopLevel)
{
    // Both layouts go to the same path in the same browser, so the second round also checks that a
    // load replaces the tree instead of adding to it.
    for (const char *layout : {plainLayout, blockLayout}) {
        const std::string path = writeFile(folder / "archive.dir", layout);
        load(path);
        EXPECT_EQ(recordLines(browser.container), loadedTree) << layout;
        EXPECT_EQ(title(), QStringLiteral("Catalogue - ") + QString::fromStdString(path));
        EXPECT_EQ(catalogueFileName, path);
        EXPECT_TRUE(isIdle());
    }
}

// The load button keeps the keyboard while it is Cancel; once the catalogue shows, the tree has it.
TEST_F(CatalogueBrowserTest, ALoadedCatalogueTakesTheKeyboardFromTheLoadButton)
{
    browser.show();
    browser.widget()->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(browser.widget()));
    // The focus is put on the button by hand, so that finding it on the tree afterwards can be
    // credited to the load and not to where the focus happened to start.
    browser.loadButton.widget()->setFocus();
    load(writeFile(folder / "archive.dir", plainLayout));
    EXPECT_EQ(QApplication::focusWidget(), browser.container.widget());
}

// The Size and Modified columns under their headings, read from the view's model as it shows them.
TEST_F(CatalogueBrowserTest, ShowsSizesAndTimesInColumns)
{
    // The size of a directory is the sum of the files below it at any depth: src has 1,200,000,000
    // + 999 = 1,200,000,999 bytes. README has the size "1x0", which is no number, so its cell
    // stays empty and its tooltip says the size is unknown.
    load(writeFile(folder / "archive.dir", "drwxr-xr-x 1 user group 0 2023-03-04 05:06 src/\n"
                                           "-rw-r--r-- 1 user group 1200000000 2024-01-01 12:00 src/big.iso\n"
                                           "drwxr-xr-x 1 user group 0 2023-03-04 05:06 src/lib/\n"
                                           "-rw-r--r-- 1 user group 999 2024-02-29 23:59:30 src/lib/a.c\n"
                                           "-rw-r--r-- 1 user group 1x0 2024-01-01 12:00 README\n"
                                           "drwxr-xr-x 1 user group 0 2020-01-01 00:00 empty/\n"));
    QTreeView *view = browser.container.widget();
    const QAbstractItemModel &model = *view->model();
    EXPECT_FALSE(view->isHeaderHidden());
    ASSERT_EQ(model.columnCount(), 3);
    EXPECT_EQ(model.headerData(0, Qt::Horizontal).toString(), QStringLiteral("Name"));
    EXPECT_EQ(model.headerData(1, Qt::Horizontal).toString(), QStringLiteral("Size"));
    EXPECT_EQ(model.headerData(2, Qt::Horizontal).toString(), QStringLiteral("Modified"));
    EXPECT_TRUE(model.headerData(1, Qt::Horizontal, Qt::ToolTipRole).toString().contains("1 KB = 1,000 bytes"));

    // Expanded by the user, so that the records below src come from tree expansion.
    view->setCurrentIndex(viewIndexOf(*view, recordAt(browser.container, "src")));
    QTest::keyClick(view, Qt::Key_Right);
    // viewIndexOf gives the index in the name column; the cell wanted is in the same row under the
    // same parent, in another column. A record must exist for `chain`, so its branch has to be
    // open by now.
    const auto cell = [&](const std::string &chain, int column, int role = Qt::DisplayRole) {
        const QModelIndex name = viewIndexOf(*view, recordAt(browser.container, chain));
        return model.index(name.row(), column, name.parent()).data(role).toString();
    };
    // Units go by thousands, which is why src and src/big.iso both show "1.2 GB" and differ in the
    // tooltip alone, by the 999 bytes of a.c.
    const struct
    {
        std::string chain;
        QString size;
        QString exactSize;
        QString modified;
        QString exactModified;
    } rows[] = {
        {"src", "1.2 GB", "1,200,000,999 bytes in all files below", "2023-03-04 05:06", "2023-03-04 05:06:00"},
        {"src/lib", "999 B", "999 bytes in all files below", "2023-03-04 05:06", "2023-03-04 05:06:00"},
        {"src/big.iso", "1.2 GB", "1,200,000,000 bytes", "2024-01-01 12:00", "2024-01-01 12:00:00"},
        {"empty", "0 B", "0 bytes in all files below", "2020-01-01 00:00", "2020-01-01 00:00:00"},
        {"README", "", "Size unknown", "2024-01-01 12:00", "2024-01-01 12:00:00"},
    };
    for (const auto &row : rows) {
        EXPECT_EQ(cell(row.chain, 1), row.size) << row.chain;
        EXPECT_EQ(cell(row.chain, 1, Qt::ToolTipRole), row.exactSize) << row.chain;
        EXPECT_EQ(cell(row.chain, 2), row.modified) << row.chain;
        EXPECT_EQ(cell(row.chain, 2, Qt::ToolTipRole), row.exactModified) << row.chain;
    }
    EXPECT_EQ(model.index(0, 1).data(Qt::TextAlignmentRole).value<Qt::Alignment>(), Qt::AlignRight | Qt::AlignVCenter);
    // With uniform heights a QTreeView need not measure every row, which keeps large trees fast;
    // it holds only while all rows are equally high.
    EXPECT_TRUE(view->uniformRowHeights());
}

// GNU tar's listing of every kind of member it archives, loaded and opened as the user does: each
// entry with the icon of its kind and its kind in words, a link with its target.
TEST_F(CatalogueBrowserTest, ShowsEveryKindOfMemberOfAGnuTarListing)
{
    // Devices carry "major,minor" numbers such as 1,3 where other entries have a size, and links
    // carry their target after the name, so the parser has to take both without losing the entry.
    load(writeFile(folder / "gnu.dir",
                   "drwxr-xr-x root/root         0 2024-01-01 12:00 etc/\n"
                   "-rw-r--r-- root/root       220 2024-01-01 12:00 etc/hosts\n"
                   "hrw-r--r-- root/root         0 2024-01-01 12:00 etc/hosts.bak link to etc/hosts\n"
                   "lrwxrwxrwx root/root         0 2024-01-01 12:00 etc/localtime -> ../usr/share/zoneinfo/UTC\n"
                   "prw-r--r-- root/root         0 2024-01-01 12:00 etc/initctl\n"
                   "crw-rw-rw- root/root       1,3 2024-01-01 12:00 etc/null\n"
                   "brw-rw---- root/disk       8,0 2024-01-01 12:00 etc/sda\n"
                   "lrwxrwxrwx root/root         0 2024-01-01 12:00 latest -> backups/2024\n"));
    QTreeView &view = *browser.container.widget();
    view.setCurrentIndex(viewIndexOf(view, recordAt(browser.container, "etc")));
    // Opens etc so that records exist for all its members; before this, recordAt would not find
    // most of them.
    QTest::keyClick(&view, Qt::Key_Right);
    const struct
    {
        std::string chain;
        IPointerHandle icon;
        QString words;
    } rows[] = {
        {"etc/hosts", fileIcon, "not marked"},
        {"etc/hosts.bak", hardLinkIcon, "hard link to etc/hosts\nnot marked"},
        {"etc/initctl", namedPipeIcon, "named pipe\nnot marked"},
        {"etc/localtime", symbolicLinkIcon, "symbolic link to ../usr/share/zoneinfo/UTC\nnot marked"},
        {"etc/null", characterDeviceIcon, "character device\nnot marked"},
        {"etc/sda", blockDeviceIcon, "block device\nnot marked"},
        {"latest", symbolicLinkIcon, "symbolic link to backups/2024\nnot marked"},
    };
    for (const auto &row : rows) {
        const BrowserItem *record = recordAt(browser.container, row.chain);
        // Stops here if the entry was not read, since the next line uses the record.
        ASSERT_NE(record, nullptr) << row.chain;
        EXPECT_EQ(record->icon(), row.icon) << row.chain;
        const QModelIndex index = viewIndexOf(view, record);
        EXPECT_EQ(index.data(Qt::ToolTipRole).toString().toStdString(), row.words.toStdString());
        // The same words go to the accessible description, so a screen reader is given what the
        // tooltip says.
        EXPECT_EQ(index.data(Qt::AccessibleDescriptionRole).toString().toStdString(), row.words.toStdString());
    }
    view.setCurrentIndex(viewIndexOf(view, recordAt(browser.container, "etc/localtime")));
    QTest::keyClick(&view, Qt::Key_Return);
    EXPECT_EQ(recordAt(browser.container, "etc/localtime")->icon(), markedSymbolicLinkIcon);
    // A marked link counts as one file of 0 bytes and in no directory: the fields are directories,
    // files and bytes.
    EXPECT_EQ(browser.markedSummary(), (MarkedSummary{0, 1, 0}));
}

TEST_F(CatalogueBrowserTest, TheDialogStartsFromTheMaskAndCancelChangesNothing)
{
    load(writeFile(folder / "archive.dir", plainLayout));
    QTest::keyClick(browser.container.widget(), Qt::Key_Down);
    QTest::keyClick(browser.container.widget(), Qt::Key_Return);
    const Lines marked = recordLines(browser.container);
    const auto counts = markCounts();
    // Makes sure something is marked; with an unmarked tree the comparison after the cancelled
    // dialog would prove little.
    ASSERT_NE(counts, std::make_pair(0, 0));

    // Changed after the first load, so the mask seen by the second dialog shows that the setting
    // is read anew when the dialog opens.
    settings.catalogueMask = "/srv/tapes/*.dir";
    load(std::nullopt);
    EXPECT_EQ(shownMask, "/srv/tapes/*.dir");
    // One dialog for the first load and one for the cancelled one.
    EXPECT_EQ(dialogsShown, 2);
    EXPECT_EQ(recordLines(browser.container), marked);
    EXPECT_EQ(markCounts(), counts);
    EXPECT_EQ(catalogueFileName, (folder / "archive.dir").string());
}

TEST_F(CatalogueBrowserTest, PickingTheSameFileAgainReloadsItWithoutMarks)
{
    const std::string path = writeFile(folder / "archive.dir", plainLayout);
    load(path);
    browser.container.widget()->setCurrentIndex(
        viewIndexOf(*browser.container.widget(), recordAt(browser.container, "src")));
    QTest::keyClick(browser.container.widget(), Qt::Key_Return);
    ASSERT_EQ(markCounts(), std::make_pair(2, 0));
    load(path);
    EXPECT_EQ(recordLines(browser.container), loadedTree);
    // The counters are shared by the program and not kept in the tree, so they have to go back to
    // zero along with the records.
    EXPECT_EQ(markCounts(), std::make_pair(0, 0));
}

// A file the browser refuses, because it cannot be opened or is no catalogue, is named in an
// error box; the tree with its marks, the title, the file that jobs name after -D and the
// catalogue behind the tree stay as they were, so closed folders still open. A read that looks
// endless is no catalogue; the bounds are small here so that the endless files end soon.
TEST_F(CatalogueBrowserTest, AFileItRefusesChangesNothingAndSaysWhy)
{
    // These bounds hold for the good catalogue too, which fits easily with nine lines and under 1
    // KB. 4 << 20 is 4,194,304 bytes, far less than the 100 MB line or the sparse files.
    browser.readLimits = {.bytes = 4 << 20, .lines = 10'000, .recentBytes = 256 * 1024};
    // The fixed seed gives the same bytes in each run, so a failure can be repeated.
    std::mt19937 random(7);
    std::string binary(100000, '\0');
    for (char &byte : binary)
        byte = static_cast<char>(random());
    constexpr int cannotOpen = 409;
    constexpr int noCatalogue = 420;
    const struct
    {
        const char *what;
        std::string path;
        int message;
    } cases[] = {
        {"a missing file", (folder / "missing.dir").string(), cannotOpen},
        {"a directory", folder.string(), cannotOpen},
        {"binary bytes", writeFile(folder / "binary.dir", binary), noCatalogue},
        {"zero bytes", writeFile(folder / "zeros.dir", std::string(50000, '\0')), noCatalogue},
        {"an empty file", writeFile(folder / "empty.dir", ""), noCatalogue},
        {"one line of 100 MB", writeFile(folder / "long.dir", std::string(100 * 1024 * 1024, 'x')), noCatalogue},
        {"the endless zeros of /dev/zero", "/dev/zero", noCatalogue},
        {"a sparse file of 10 GB", sparse("sparse.dir", ""), noCatalogue},
        {"a catalogue that runs into 10 GB of zero bytes", sparse("runs-on.dir", plainLayout), noCatalogue},
        {"another text file",
         writeFile(folder / "notes.txt", "Notes for the restore of the file server on Monday morning at nine\n"
                                         "- ask the users which folders they miss and write them down here\n"
                                         "- the tape of last Friday is in the safe, the one before in the drawer\n"),
         noCatalogue},
    };
    const std::string good = writeFile(folder / "archive.dir", plainLayout);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // Loaded and marked again for each case, so no case depends on what the one before it left
        // behind.
        loadAndMarkSrc(good);

        // Emptied after the good load, so that the count of one below belongs to this case alone.
        answerer.boxes.clear();
        load(c.path);
        const QString path = QString::fromStdString(c.path);
        ASSERT_EQ(answerer.boxes.size(), 1u);
        const SeenMessageBox &seen = answerer.boxes[0];
        // The message for a file that cannot be opened goes on after its fixed start, so only that
        // start is compared and the path is looked for separately. The other message is known in
        // full once the path is filled in.
        if (c.message == cannotOpen)
            EXPECT_TRUE(seen.text.startsWith(IResourceLibrary::loadString(cannotOpen))) << seen.text.toStdString();
        else
            EXPECT_EQ(seen.text.toStdString(), IResourceLibrary::loadString(noCatalogue).arg(path).toStdString());
        EXPECT_TRUE(seen.text.contains(path)) << seen.text.toStdString();
        EXPECT_EQ(seen.icon, QMessageBox::Critical);
        EXPECT_EQ(seen.buttons, QMessageBox::Cancel);
        expectTheMarkedCatalogueOf(good);
    }
}

// Lines of a catalogue that fit its layout nowhere are counted under the tree; the next catalogue
// without such lines takes the note away, a refused file leaves it with the tree it belongs to.
TEST_F(CatalogueBrowserTest, SaysHowManyLinesOfTheCatalogueWereReadPast)
{
    const std::string_view good(plainLayout);
    // The first four lines, up to src/lib/a.c. The bad lines go in after them, so entries before
    // and after the damage must both arrive for the tree to equal loadedTree.
    const std::string_view head = good.substr(0, good.find("-rw-r--r-- 1 user group 5 2024-01-01 12:00 README"));
    const std::string_view tail = good.substr(head.size());
    const std::string oneBad = writeFile(folder / "one.dir", std::string(head) + "garbage\n" + std::string(tail));
    // Two bad lines in the middle, one a listing line cut short and one plain prose, and a third
    // after the last good line: three in all.
    const std::string threeBad =
        writeFile(folder / "three.dir", std::string(head) +
                                            "-rw-r--r-- 1 user group\n"
                                            "these words are no line of a listing at all, only words\n" +
                                            std::string(tail) + "garbage\n");
    // A hidden label reads as an empty string, so a note taken away and a note never shown look
    // alike to the checks.
    const auto note = [this] {
        const auto *label = browser.widget()->findChild<QLabel *>(QStringLiteral("skippedText"));
        return label != nullptr && label->isVisible() ? label->text() : QString();
    };

    load(oneBad);
    EXPECT_EQ(recordLines(browser.container), loadedTree);
    // One line has a text of its own, in the singular; the plural text is used for three.
    EXPECT_EQ(note(), IResourceLibrary::loadString(421).arg(QString::fromStdString(oneBad)));
    load(threeBad);
    EXPECT_EQ(recordLines(browser.container), loadedTree);
    const QString three = QStringLiteral("3 lines of %1 are no catalogue lines and were read past.")
                              .arg(QString::fromStdString(threeBad));
    EXPECT_EQ(note(), three);

    load(writeFile(folder / "empty.dir", ""));
    EXPECT_EQ(note(), three) << "the tree it tells of is still shown";
    load(writeFile(folder / "archive.dir", plainLayout));
    EXPECT_EQ(note(), QString());
}

TEST_F(CatalogueBrowserTest, AFileThatShrinksWhileItIsReadLoadsWhatWasThere)
{
    std::string big;
    // 200,000 lines of more than 50 bytes come to over 10 MB, which gives the load something to be
    // busy with when the file is cut to a third.
    for (int i = 0; i < 200000; ++i)
        big += "-rw-r--r-- 1 user group 5 2024-01-01 12:00 dir" + std::to_string(i % 100) + "/file" +
               std::to_string(i) + "\n";
    const std::string path = writeFile(folder / "shrinking.dir", big);
    answer = path;
    // Uses clickLoad and not load(), which would wait for the end and leave no moment to shorten
    // the file.
    clickLoad();
    ::truncate(path.c_str(), static_cast<off_t>(big.size() / 3));
    pumpEventsUntil([this] { return !browser.isLoading(); });
    // How much had been read when the file was cut depends on timing, so the number of records is
    // not checked, only that the load ends normally and takes the title.
    EXPECT_TRUE(isIdle());
    EXPECT_EQ(title(), QStringLiteral("Catalogue - ") + QString::fromStdString(path));
    // A plain load afterwards shows that nothing of the shortened one lingers.
    load(writeFile(folder / "good.dir", plainLayout));
    EXPECT_EQ(recordLines(browser.container), loadedTree);
}

TEST_F(CatalogueBrowserTest, TheCloseRequestDuringALoadHidesTheBrowserAndTheLoadFinishes)
{
    const std::string path = (folder / "feed.dir").string();
    ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
    // The test holds the pipe's write end, so the load waits for what the test feeds it.
    const int feed = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(feed, 0);
    answer = path;
    clickLoad();
    // The first part is long enough for the parser to know the file for a catalogue, which is
    // when the load hides the tree; its directory lines repeat one of the catalogue.
    const std::string_view text(plainLayout);
    const std::string_view firstLine = text.substr(0, text.find('\n') + 1);
    std::string firstPart(firstLine);
    // Repeating the line for src/ adds no second src: the finished tree must still equal
    // loadedTree.
    while (firstPart.size() < 256 * 1024)
        firstPart += firstLine;
    // 256 KB is more than a pipe usually holds, so the write blocks until the load has read some
    // of it. Off the UI thread, that wait cannot hold up the window's events.
    runOffUiThread([&] { writeAll(feed, firstPart.data(), firstPart.size()); });
    pumpEventsUntil([this] { return !browser.container.isVisible(); });
    EXPECT_TRUE(browser.loadButton.isEnabled());
    EXPECT_EQ(browser.loadButton.text(), IResourceLibrary::loadString(cancelLoad));
    EXPECT_FALSE(browser.closeButton.isEnabled());
    EXPECT_TRUE(browser.loadingText.isVisible());

    // Calls close() directly, because the close button is disabled during a load.
    browser.close();
    EXPECT_FALSE(browser.widget()->isVisible());
    // Closing hides the window but does not cancel: the load is still waiting for the rest of the
    // pipe.
    EXPECT_TRUE(browser.isLoading());

    const std::string_view rest = text.substr(firstLine.size());
    // A few hundred bytes are below the size that a pipe writes in one piece, so the full length
    // is expected back from a single call. Closing the descriptor after it removes the last
    // writer, and the load then sees the end of the file.
    ASSERT_EQ(::write(feed, rest.data(), rest.size()), static_cast<ssize_t>(rest.size()));
    ::close(feed);
    pumpEventsUntil([this] { return !browser.isLoading(); });
    EXPECT_EQ(recordLines(browser.container), loadedTree);
    browser.show();
    EXPECT_TRUE(isIdle());
}

// While a load runs the load button says Cancel; pressing it stops the load, before the file is
// known for a catalogue or while its lines are filed, and leaves everything as it was, silently.
TEST_F(CatalogueBrowserTest, CancelStopsALoadThatNeverEndsAndKeepsTheCatalogueBefore)
{
    const std::string good = writeFile(folder / "archive.dir", plainLayout);
    const std::string feedPath = (folder / "feed.dir").string();
    ASSERT_EQ(::mkfifo(feedPath.c_str(), 0600), 0);
    // The test holds the pipe's write end, so the pipe never ends; it feeds catalogue lines.
    const int feed = ::open(feedPath.c_str(), O_RDWR | O_CLOEXEC);
    // Opened for reading and writing, the descriptor is also a reader, so feeding the pipe raises
    // no SIGPIPE once the load has let go of its own end.
    ASSERT_GE(feed, 0);
    // Enough for the parser to know the file for a catalogue, as it reads in large pieces.
    const std::string_view firstLine(plainLayout, std::string_view(plainLayout).find('\n') + 1);
    std::string fed;
    while (fed.size() < 256 * 1024)
        fed += firstLine;
    // `feed` supplies data after the click and `underWay` tells when to cancel. For /dev/zero
    // nothing is fed and the cancel comes at once; for the pipe it waits for the loading text,
    // which appears when the file is known for a catalogue.
    const struct
    {
        const char *what;
        std::string path;
        std::function<void()> feed;
        std::function<bool()> underWay;
    } cases[] = {
        {"/dev/zero, before its first line ends", "/dev/zero", [] {}, [] { return true; }},
        {"a pipe that never ends, while its lines are filed", feedPath,
         [&] { runOffUiThread([&] { writeAll(feed, fed.data(), fed.size()); }); },
         [this] { return browser.loadingText.isVisible(); }},
    };
    // While a load runs, Recent is disabled.
    browser.setRecentCatalogues({{good, ""}});
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        loadAndMarkSrc(good);
        answer = c.path;
        clickLoad();
        EXPECT_EQ(browser.loadButton.text(), IResourceLibrary::loadString(cancelLoad));
        EXPECT_FALSE(browser.recentButton.isEnabled());
        c.feed();
        pumpEventsUntil(c.underWay);
        // If the load had already ended, the next click would start a new one instead of
        // cancelling, so the test stops here in that case.
        ASSERT_TRUE(browser.isLoading());
        ASSERT_TRUE(browser.loadButton.isEnabled());

        clickLoad();
        pumpEventsUntil([this] { return !browser.isLoading(); });
        // One dialog came from loadAndMarkSrc and one from the load being cancelled. Had the
        // cancelling click opened another, the count would be 3; it goes back to 0 below for the
        // next case.
        EXPECT_EQ(dialogsShown, 2) << "Cancel shows no file dialog";
        EXPECT_TRUE(browser.recentButton.isEnabled());
        expectTheMarkedCatalogueOf(good);
        dialogsShown = 0;
    }
    ::close(feed);
}

TEST_F(CatalogueBrowserTest, DestroyingTheBrowserDuringALoadStopsIt)
{
    const std::string path = (folder / "feed.dir").string();
    ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
    const int feed = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(feed, 0);
    {
        // The inner scope ends, and destroys this browser, while `feed` is still open and nothing
        // has been written, so a destructor that waited for data or for the end of the pipe would
        // hang.
        CatalogueBrowser doomed(owner);
        // The fixture's callback belongs to its own browser, so this one needs another. It holds
        // `path` by reference, which is fine as `path` lives longer than the scope.
        doomed.fileChooser = [&path](QWidget *, const std::string &) { return std::optional<std::string>(path); };
        QTest::mouseClick(doomed.loadButton.widget(), Qt::LeftButton);
        pumpEventsUntil([&doomed] { return doomed.isLoading(); });
    }
    ::close(feed);
    SUCCEED() << "the browser went without waiting for the pipe's writer";
}

// The summary under the tree after the user's actions: "enter:" presses Enter on a record (toggling
// its mark), "open:" opens its branch with the Right key. Below a marked directory every file of the
// catalogue counts, whether its record was made or not.
TEST_F(CatalogueBrowserTest, SumsUpWhatTheMarksTakeIn)
{
    // Below src lie main.c, a.c, b.c and x.c with 100 + 20 + 3 + 4000 = 4123 bytes, in the
    // directories src, src/lib and src/lib/deep. docs/damaged has no readable size: it counts as a
    // file but adds 0 bytes, so docs has 2 files and 600000 bytes.
    const std::string path =
        writeFile(folder / "archive.dir", "drwxr-xr-x 1 user group 0 2024-01-01 12:00 src/\n"
                                          "-rw-r--r-- 1 user group 100 2024-01-01 12:00 src/main.c\n"
                                          "-rw-r--r-- 1 user group 20 2024-01-01 12:00 src/lib/a.c\n"
                                          "-rw-r--r-- 1 user group 3 2024-01-01 12:00 src/lib/b.c\n"
                                          "-rw-r--r-- 1 user group 4000 2024-01-01 12:00 src/lib/deep/x.c\n"
                                          "-rw-r--r-- 1 user group 50000 2024-01-01 12:00 README\n"
                                          "-rw-r--r-- 1 user group 600000 2024-01-01 12:00 docs/guide.txt\n"
                                          "-rw-r--r-- 1 user group 1x0 2024-01-01 12:00 docs/damaged\n");
    // A partly marked directory is not counted. Unmarking src/main.c inside a marked src leaves
    // src/lib and src/lib/deep, 2 directories, with 3 files of 20 + 3 + 4000 = 4023 bytes. An
    // action on a record below a closed branch needs an "open:" before it, since recordAt finds
    // only records already made.
    const struct
    {
        std::vector<std::string> actions;
        MarkedSummary summary;
        QString text;
    } cases[] = {
        {{}, {0, 0, 0}, "Nothing marked"},
        {{"enter:src"}, {3, 4, 4123}, "3 directories, 4 files, 4.1 KB"},
        {{"enter:docs"}, {1, 2, 600000}, "1 directory, 2 files, 600.0 KB"},
        {{"enter:README"}, {0, 1, 50000}, "0 directories, 1 file, 50.0 KB"},
        {{"open:src", "open:src/lib", "enter:src/lib/a.c", "enter:src/main.c"},
         {0, 2, 120},
         "0 directories, 2 files, 120 B"},
        {{"open:src", "enter:src/lib", "enter:README"}, {2, 4, 54023}, "2 directories, 4 files, 54.0 KB"},
        {{"enter:src", "open:src", "enter:src/main.c"}, {2, 3, 4023}, "2 directories, 3 files, 4.0 KB"},
        {{"enter:src", "enter:src"}, {0, 0, 0}, "Nothing marked"},
    };
    QTreeView *view = browser.container.widget();
    const auto *shown = browser.widget()->findChild<QLabel *>(QStringLiteral("markedText"));
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->accessibleName(), QStringLiteral("What is marked"));
    for (const auto &c : cases) {
        const std::string what = c.actions.empty() ? "nothing" : c.actions.back();
        // Loading again clears the marks and closes the branches, so each case starts from nothing
        // marked.
        load(path);
        for (const std::string &action : c.actions) {
            // Splits an action at its colon: in "enter:src/lib" the colon is at 5, so the chain
            // starts at 6.
            const std::size_t colon = action.find(':');
            view->setCurrentIndex(viewIndexOf(*view, recordAt(browser.container, action.substr(colon + 1))));
            QTest::keyClick(view, action.starts_with("open") ? Qt::Key_Right : Qt::Key_Return);
        }
        // The summary follows once the events of the user's action are done.
        QTest::qWait(20);
        EXPECT_EQ(shown->text(), c.text) << what;
        // Checked beside the label because the text rounds: 4123 bytes show as "4.1 KB", and an
        // error of a few bytes would not be seen there.
        const MarkedSummary summary = browser.markedSummary();
        EXPECT_EQ(summary, c.summary) << what << ": " << summary.directories << ' ' << summary.files << ' '
                                      << summary.bytes;
    }
}

} // namespace
