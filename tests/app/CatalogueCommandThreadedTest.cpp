/*
 * Works the main window's catalogue button and the browser behind it with simulated clicks and
 * keys, and checks how the marks made there affect Start and the closing of the program. Each test
 * points the browser's file chooser at a small catalogue in a private folder, then acts inside the
 * open browser through the functions given to useTheBrowser. Marks and the current row outlast
 * each opening, so every step builds on the ones before it.
 */
#include "app/MainWindow.h"

#include "app/Startup.h"
#include "browser/MarkCounts.h"
#include "catalogue/Catalogue.h"
#include "platform/IResourceLibrary.h"
#include "platform/system/PrivateFolder.h"
#include "settings/Settings.h"
#include "tests/support/MessageBoxAnswerer.h"
#include "tests/support/ModalWindows.h"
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
#include <functional>

namespace {

class CatalogueCommandTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // Gives two top-level rows: the folder docs at row 0 and the file notes.txt at row 1,
        // which the tests address by these numbers.
        writeFile(catalogue, "-rw-r--r-- 1 user group 5 2024-01-01 12:00 docs/a.txt\n"
                             "-rw-r--r-- 1 user group 5 2024-01-01 12:00 notes.txt\n");
    }

    // The order matters: `catalogue` is built from `temporary`, which must exist first.
    const ProgramStateGuard programState;
    const PrivateFolder temporary{"kobrant-catalogue-command"};
    const std::filesystem::path catalogue = std::filesystem::path(temporary.folderPath()) / "home.dir";
};

TEST_F(CatalogueCommandTest, ShowsTheBrowserAndStartFollowsTheMarks)
{
    MainWindow window(100);
    QTreeView &tree = *window.browser.container.widget();
    // Supplies the catalogue's path at once, with no user needed to choose a file.
    window.browser.fileChooser = [this](QWidget *, const std::string &) {
        return std::optional<std::string>(catalogue.string());
    };

    useTheBrowser(window.browser, window.catalogueButton, [&window] {
        EXPECT_TRUE(window.browser.widget()->isModal());
        EXPECT_EQ(window.browser.geometry().topLeft(),
                  centredPosition(window.browser.geometry().size(), window.geometry()));
    });
    EXPECT_FALSE(window.startButton.isEnabled()) << "nothing is marked";

    useTheBrowser(window.browser, window.catalogueButton, [&window, &tree] {
        QTest::mouseClick(window.browser.loadButton.widget(), Qt::LeftButton);
        // Loading goes on after the click has returned, so the rows can be used only once it has
        // ended.
        pumpEventsUntil([&window] { return !window.browser.isLoading(); });
        tree.setCurrentIndex(tree.model()->index(1, 0));
        // Return toggles the mark of the current row: it marks notes.txt here, and the same key at
        // the next opening clears it.
        QTest::keyClick(&tree, Qt::Key_Return);
    });
    EXPECT_TRUE(window.startButton.isEnabled()) << "a file is marked";
    EXPECT_EQ(markedFileCount, 1);

    useTheBrowser(window.browser, window.catalogueButton, [&tree] {
        EXPECT_EQ(tree.model()->rowCount(), 2) << "the same tree as before";
        EXPECT_EQ(tree.currentIndex().row(), 1);
        QTest::keyClick(&tree, Qt::Key_Return);
        tree.setCurrentIndex(tree.model()->index(0, 0));
        QTest::keyClick(&tree, Qt::Key_Return);
    });
    EXPECT_TRUE(window.startButton.isEnabled()) << "a directory is marked";
    EXPECT_EQ(markedDirectoryCount, 1);
    // notes.txt was unmarked at the start of this opening, so this 1 comes from docs alone.
    EXPECT_EQ(markedFileCount, 1) << "its placeholder";

    // The current row is still docs, so a single Return clears the last mark.
    useTheBrowser(window.browser, window.catalogueButton, [&tree] { QTest::keyClick(&tree, Qt::Key_Return); });
    EXPECT_FALSE(window.startButton.isEnabled()) << "every mark is cleared";
}

TEST_F(CatalogueCommandTest, ClosingWithMarksNoJobHasUsedAsksFirst)
{
    MainWindow window(100);
    QTreeView &tree = *window.browser.container.widget();
    window.browser.fileChooser = [this](QWidget *, const std::string &) {
        return std::optional<std::string>(catalogue.string());
    };
    window.close();
    ASSERT_FALSE(window.widget()->isVisible()) << "nothing marked: nothing to ask";
    window.show();

    useTheBrowser(window.browser, window.catalogueButton, [&window, &tree] {
        QTest::mouseClick(window.browser.loadButton.widget(), Qt::LeftButton);
        pumpEventsUntil([&window] { return !window.browser.isLoading(); });
        tree.setCurrentIndex(tree.model()->index(1, 0));
        QTest::keyClick(&tree, Qt::Key_Return);
    });
    // The user answers the question with No, then with Yes.
    MessageBoxAnswerer answerer;
    // "No" must come first: it leaves the window open, so that the second round has something to
    // close.
    for (const char *answer : {"No", "Yes"}) {
        answerer.answerQuestionsWith(QString::fromLatin1(answer));
        window.close();
        // The string_view makes this a comparison of text; two plain pointers would be compared by
        // address.
        EXPECT_EQ(window.widget()->isVisible(), answer == std::string_view("No"));
    }
    ASSERT_EQ(answerer.boxes.size(), 2U);
    // Only notes.txt is marked, hence one file with its 5 bytes and no directory.
    EXPECT_EQ(answerer.boxes[0].text,
              IResourceLibrary::loadString(684).arg(QStringLiteral("0 directories, 1 file, 5 B")));

    // The end of the session closes without a question.
    window.show();
    closeEveryWindow();
    EXPECT_FALSE(window.widget()->isVisible());
    // Still the two boxes from the loop, so no third question was asked.
    EXPECT_EQ(answerer.boxes.size(), 2U);
}

} // namespace
