/*
 * Drives a real browser widget through synthetic clicks and key presses, and checks that marks
 * written to a list file return as the same marks and open branches. The fixture answers both file
 * dialogs from memory and logs what the marks dialog was asked, while message boxes are collected
 * for inspection. Loading a catalogue or a mark list goes on after the click, so the helpers pump
 * events until it ends before a test looks at the tree. The tests cover a round trip, lists with
 * lines that name nothing, and files that cannot be read or written.
 */
#include "browser/CatalogueBrowser.h"

#include "platform/IResourceLibrary.h"
#include "platform/system/PrivateFolder.h"
#include "tests/browser/BrowserTree.h"
#include "tests/support/MessageBoxAnswerer.h"
#include "tests/support/ProgramStateGuard.h"
#include "tests/support/TestApplication.h"
#include "tests/support/TestFiles.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTreeView>

#include <gtest/gtest.h>

#include <filesystem>

namespace {

using Lines = std::vector<std::string>;
namespace fs = std::filesystem;

// README stands before docs/ here, yet saved marks list docs first, so the order of a saved file
// cannot come from this text.
constexpr char catalogueText[] = "drwxr-xr-x 1 user group 0 2024-01-01 12:00 src/\n"
                                 "-rw-r--r-- 1 user group 5 2024-01-01 12:00 src/main.c\n"
                                 "drwxr-xr-x 1 user group 0 2024-01-01 12:00 src/lib/\n"
                                 "-rw-r--r-- 1 user group 5 2024-01-01 12:00 src/lib/a.c\n"
                                 "-rw-r--r-- 1 user group 5 2024-01-01 12:00 src/lib/b.c\n"
                                 "-rw-r--r-- 1 user group 5 2024-01-01 12:00 README\n"
                                 "drwxr-xr-x 1 user group 0 2024-01-01 12:00 docs/\n"
                                 "-rw-r--r-- 1 user group 5 2024-01-01 12:00 docs/guide.txt\n";

// A browser showing a catalogue loaded from a file, with the file dialogs answered by the test.
class SavedMarksTest : public testing::Test
{
protected:
    void SetUp() override
    {
        catalogue = writeFile(folder / "home.dir", catalogueText);
        // Every click on the catalogue's load button gets the same file, so a second
        // loadCatalogue() reloads the same catalogue.
        browser.fileChooser = [this](QWidget *, const std::string &) { return std::optional<std::string>(catalogue); };
        // The answer is read when the dialog is asked for, so it has to be set before the click.
        // Each request is logged in chosen, cancelled ones too.
        browser.savedMarks.fileChooser = [this](QWidget *owner, bool saving, const std::string &start) {
            EXPECT_EQ(owner, browser.widget());
            chosen.push_back({saving, start});
            return answer;
        };
        browser.show();
    }
    // Starts the load by a click and pumps events until it is over. The last processEvents()
    // handles what the end of the load has queued, before the caller reads the tree.
    void loadCatalogue()
    {
        QTest::mouseClick(browser.loadButton.widget(), Qt::LeftButton);
        pumpEventsUntil([this] { return !browser.isLoading(); });
        QCoreApplication::processEvents();
    }
    // The user opens or toggles the record at `chain` by its keys.
    void press(const std::string &chain, Qt::Key key)
    {
        QTreeView &view = *browser.container.widget();
        // A key acts on the view's current row, so the record is made current first. In these
        // tests Right opens a branch and Return toggles a mark.
        view.setCurrentIndex(viewIndexOf(view, recordAt(browser.container, chain)));
        QTest::keyClick(&view, key);
    }
    // There is no wait here, unlike in clickLoad: the tests read the file or the message box as
    // soon as the click returns. An empty path stands for Cancel.
    void clickSave(const std::optional<std::string> &path)
    {
        answer = path;
        QTest::mouseClick(browser.savedMarks.saveButton.widget(), Qt::LeftButton);
    }
    void clickLoad(const std::optional<std::string> &path)
    {
        answer = path;
        QTest::mouseClick(browser.savedMarks.loadButton.widget(), Qt::LeftButton);
        // Reading a mark list has its own loading state, separate from the browser's isLoading()
        // that loadCatalogue() waits for.
        pumpEventsUntil([this] { return !browser.savedMarks.isLoading(); });
        QCoreApplication::processEvents();
    }
    // The one message box the last action showed.
    const SeenMessageBox &theMessageBox()
    {
        EXPECT_EQ(answerer.boxes.size(), 1U);
        static const SeenMessageBox none;
        return answerer.boxes.empty() ? none : answerer.boxes.back();
    }

    bool saveEnabled() const { return browser.savedMarks.saveButton.isEnabled(); }
    bool loadEnabled() const { return browser.savedMarks.loadButton.isEnabled(); }

    // One request to the marks dialog: whether it was for saving, and the path it was to start
    // from.
    struct Choice
    {
        bool saving;
        std::string start;
    };

    // First: the browser is made from the library's template.
    const ProgramStateGuard programState;
    // Boxes pile up over a test, so a test that looks at a second one clears them first; otherwise
    // theMessageBox() counts two.
    MessageBoxAnswerer answerer;
    // Members are built in the order they are declared and destroyed in reverse: folder is taken
    // from temporary, and browser needs owner, so neither pair may be swapped.
    const PrivateFolder temporary{"kobrant-marks"};
    const fs::path folder = temporary.folderPath();
    std::string catalogue;
    IFrameWindow owner{100};
    CatalogueBrowser browser{owner};
    std::optional<std::string> answer;
    std::vector<Choice> chosen;
};

TEST_F(SavedMarksTest, SavedMarksComeBackAsTheTogglesLeftThem)
{
    EXPECT_FALSE(saveEnabled());
    EXPECT_FALSE(loadEnabled()) << "no catalogue to mark in";
    loadCatalogue();
    EXPECT_FALSE(saveEnabled()) << "nothing marked";
    EXPECT_TRUE(loadEnabled());

    press("src", Qt::Key_Right);
    press("src/lib", Qt::Key_Right);
    press("src/lib/b.c", Qt::Key_Return);
    press("docs", Qt::Key_Return);
    QCoreApplication::processEvents();
    // The tree as the user's keys left it. The marks loaded later must reproduce both the records
    // and the open branches.
    const Lines toggled = recordLines(browser.container);
    const std::vector<std::string> openedByHand = openBranches(*browser.container.widget());
    ASSERT_TRUE(saveEnabled());

    const std::string marks = (folder / "home.marks").string();
    clickSave(marks);
    ASSERT_EQ(chosen.size(), 1U);
    EXPECT_TRUE(chosen[0].saving);
    EXPECT_EQ(chosen[0].start, marks) << "beside the catalogue, named after it";
    // The file follows the order of the tree, not of the key presses: b.c was marked before docs.
    // A marked directory is one line without a trailing slash, and each line ends in CRLF.
    EXPECT_EQ(readFile(marks), "docs\r\nsrc/lib/b.c\r\n");

    // Reloading drops the marks, so whatever shows after clickLoad() can only come from the file.
    loadCatalogue();
    ASSERT_EQ(markCounts(), std::make_pair(0, 0)) << "the same catalogue again comes without marks";
    clickLoad(marks);
    EXPECT_FALSE(chosen.back().saving);
    EXPECT_EQ(recordLines(browser.container), toggled);
    EXPECT_EQ(openBranches(*browser.container.widget()), openedByHand);
    EXPECT_TRUE(saveEnabled());
    EXPECT_TRUE(loadEnabled());

    // Saving again replaces the file whole; Cancel in the dialog writes nothing.
    press("README", Qt::Key_Return);
    clickSave(marks);
    // README comes last because the top-level directories are listed before the files beside them.
    EXPECT_EQ(readFile(marks), "docs\r\nsrc/lib/b.c\r\nREADME\r\n");
    clickSave(std::nullopt);
    EXPECT_EQ(readFile(marks), "docs\r\nsrc/lib/b.c\r\nREADME\r\n");
}

TEST_F(SavedMarksTest, ALoadMarksWhatItFindsAndSaysHowManyLinesNamedNothing)
{
    // What the user's own toggles leave: the marks of the list below on top of docs marked.
    loadCatalogue();
    press("docs", Qt::Key_Return);
    press("src", Qt::Key_Right);
    press("src/lib", Qt::Key_Return);
    press("README", Qt::Key_Return);
    QCoreApplication::processEvents();
    // The expected state is made by hand first; the catalogue is then loaded anew and only docs
    // marked again, leaving src/lib and README to the list.
    const Lines byHand = recordLines(browser.container);
    const std::vector<std::string> openedByHand = openBranches(*browser.container.widget());

    loadCatalogue();
    press("docs", Qt::Key_Return);
    // Lines of other writers: LF alone, a leading and a trailing "/", empty lines, escapes.
    const std::string list =
        writeFile(folder / "names.lst", "README\n\n/src/lib/\r\nnothing/here\r\nsrc/lib\\\\a.c\ndocs/guide.txt");
    // Two lines name nothing: "nothing/here" and the one with two backslashes in the file. The
    // empty line is not counted, "/src/lib/" finds src/lib, and the last line is read although no
    // line end follows it. It names a file below docs, which is marked already, so it changes
    // nothing.
    clickLoad(list);
    EXPECT_EQ(theMessageBox().icon, QMessageBox::Warning);
    EXPECT_EQ(theMessageBox().text, IResourceLibrary::loadString(683).arg("2", QString::fromStdString(list)));
    EXPECT_EQ(recordLines(browser.container), byHand) << "what was marked before stays marked";
    EXPECT_EQ(openBranches(*browser.container.widget()), openedByHand);

    answerer.boxes.clear();
    // Names match byte for byte, so "src/MAIN.C" finds nothing while "src/main.c" is marked. A
    // single miss has a text of its own, which takes only the path and no count.
    const std::string one = writeFile(folder / "one.lst", "src/main.c\r\nsrc/MAIN.C\r\n");
    clickLoad(one);
    EXPECT_EQ(theMessageBox().icon, QMessageBox::Warning);
    EXPECT_EQ(theMessageBox().text, IResourceLibrary::loadString(682).arg(QString::fromStdString(one)))
        << "the one name of other bytes";
    EXPECT_EQ(recordAt(browser.container, "src/main.c")->markState(), BrowserItem::marked);
}

TEST_F(SavedMarksTest, AFileThatCannotBeReadOrWrittenIsReportedAndChangesNothing)
{
    loadCatalogue();
    // One mark is needed for the saving cases: with nothing marked the save button is disabled and
    // a click on it would do nothing.
    press("README", Qt::Key_Return);
    const Lines before = recordLines(browser.container);
    // A directory under a list's name serves both ways, as it can be neither read nor written as a
    // file.
    fs::create_directory(folder / "folder.lst");
    const struct
    {
        std::string path;
        bool saving;
        // The string resource the message must begin with: 681 for a failed load, 680 for a failed
        // save.
        int text;
    } cases[] = {
        {(folder / "missing.lst").string(), false, 681},
        {(folder / "folder.lst").string(), false, 681},
        {(folder / "folder.lst").string(), true, 680},
        {(folder / "no-such-folder" / "x.marks").string(), true, 680},
    };
    for (const auto &failure : cases) {
        answerer.boxes.clear();
        if (failure.saving)
            clickSave(failure.path);
        else
            clickLoad(failure.path);
        const SeenMessageBox &seen = theMessageBox();
        EXPECT_EQ(seen.icon, QMessageBox::Critical) << failure.path;
        // Only the beginning and the path are compared, which leaves the rest of the message free
        // to differ from case to case.
        EXPECT_TRUE(seen.text.startsWith(IResourceLibrary::loadString(failure.text))) << seen.text.toStdString();
        EXPECT_TRUE(seen.text.contains(QString::fromStdString(failure.path))) << seen.text.toStdString();
        EXPECT_EQ(recordLines(browser.container), before);
    }
    // A failed save must neither replace the directory in its way nor create the folder that its
    // path lacks.
    EXPECT_TRUE(fs::is_directory(folder / "folder.lst"));
    EXPECT_FALSE(fs::exists(folder / "no-such-folder"));
}

} // namespace
