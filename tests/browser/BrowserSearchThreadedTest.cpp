#include "browser/CatalogueBrowser.h"

#include "browser/TopLevelFill.h"
#include "platform/ICnrModel.h"
#include "platform/IResourceLibrary.h"
#include "platform/system/PrivateFolder.h"
#include "tests/browser/BrowserTree.h"
#include "tests/support/ProgramStateGuard.h"
#include "tests/support/TestApplication.h"
#include "tests/support/TestFiles.h"

#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <filesystem>

namespace {

using Lines = std::vector<std::string>;
namespace fs = std::filesystem;

const std::vector<std::string> smallCatalogue{
    "docs/guide.txt", "docs/lib.txt", "src/lib/util.c", "src/lib/deep/x.c", "src/lib/deep/y.h",
    "src/main.c",     "src/zlib/",    "src/Zeta/z.c",   "README",           "libtop.c",
};

const Lines topLevel{"docs/ (0)", "  guide.txt (0)", "src/ (0)", "  lib/ (0)", "libtop.c (0)", "README (0)"};

// A browser showing a catalogue built in memory, as a load leaves it, driven through its keys.
class BrowserSearchTest : public testing::Test
{
protected:
    void SetUp() override
    {
        makeCatalogue(smallCatalogue);
        show(browser);
    }

    static void show(CatalogueBrowser &window)
    {
        fillTopLevel(window.container);
        window.show();
    }

    QLineEdit &field() { return *browser.search.field.widget(); }
    QListView &resultsView() { return *browser.widget()->findChild<QListView *>("searchResults"); }

    // The user types `text` into the field and presses Enter; the search runs to its end.
    void searchFor(const QString &text)
    {
        browser.widget()->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(browser.widget()));
        QTest::keyClick(browser.container.widget(), Qt::Key_F, Qt::ControlModifier);
        EXPECT_EQ(QApplication::focusWidget(), &field());
        // Qt Test types ASCII alone by its keys; other letters come as the text of a key event,
        // as an input method gives them.
        for (const QChar c : text) {
            if (c.unicode() < 0x80)
                QTest::keyClick(&field(), c.toLatin1());
            else
                QTest::sendKeyEvent(QTest::Click, &field(), Qt::Key_unknown, QString(c), Qt::NoModifier);
        }
        QTest::keyClick(&field(), Qt::Key_Return);
        waitForTheSearch();
    }
    void waitForTheSearch()
    {
        pumpEventsUntil([this] { return !browser.search.isSearching(); });
        // The last batch is on its way through the event loop.
        QCoreApplication::processEvents();
    }

    Lines results() const
    {
        Lines lines;
        for (int i = 0; i < browser.search.results.count(); ++i)
            lines.push_back(browser.search.results.itemText(i).toStdString());
        return lines;
    }

    // The user picks result `row` in the list with the cursor keys and Enter.
    void pick(int row)
    {
        QListView &view = resultsView();
        view.setFocus();
        view.setCurrentIndex(view.model()->index(0, 0));
        for (int i = 0; i < row; ++i)
            QTest::keyClick(&view, Qt::Key_Down);
        QTest::keyClick(&view, Qt::Key_Return);
    }

    // The user clicks Mark all found, which marks in steps, and waits for the tree to show it.
    void clickMarkAllFound()
    {
        QTest::mouseClick(browser.search.markFoundButton.widget(), Qt::LeftButton);
        pumpEventsUntil([this] { return !browser.search.isMarking(); });
    }

    // The user opens the branch of the record at `chain` in `window`'s tree by its key.
    static void expandByHand(CatalogueBrowser &window, const std::string &chain)
    {
        QTreeView &view = *window.container.widget();
        view.setCurrentIndex(viewIndexOf(view, recordAt(window.container, chain)));
        QTest::keyClick(&view, Qt::Key_Right);
    }
    static void toggleByHand(CatalogueBrowser &window, const std::string &chain)
    {
        QTreeView &view = *window.container.widget();
        view.setCurrentIndex(viewIndexOf(view, recordAt(window.container, chain)));
        QTest::keyClick(&view, Qt::Key_Return);
    }

    const ProgramStateGuard programState;
    IFrameWindow owner{100};
    CatalogueBrowser browser{owner};
};

TEST_F(BrowserSearchTest, FindsPiecesAndPatternsInBranchesNeverOpened)
{
    searchFor("LIB");
    EXPECT_EQ(results(), (Lines{"docs/lib.txt", "src/lib/", "src/zlib/", "libtop.c"}));
    EXPECT_EQ(browser.search.countText.text(), QStringLiteral("4 found"));
    EXPECT_TRUE(resultsView().isVisible());

    field().clear();
    searchFor("?.*");
    EXPECT_EQ(results(), (Lines{"src/lib/deep/x.c", "src/lib/deep/y.h", "src/Zeta/z.c"}));
    // The search read the catalogue, not the records: no branch was opened for it.
    EXPECT_EQ(recordLines(browser.container), topLevel);

    field().clear();
    searchFor("nowhere");
    EXPECT_EQ(results(), Lines{});
    EXPECT_EQ(browser.search.countText.text(), QStringLiteral("Nothing found"));
}

// The search ignores the case of every letter, the tree does not: both case twins are found, and
// picking one puts the cursor on that one.
TEST_F(BrowserSearchTest, FindsAnyLetterInEitherCaseAndPicksTheTwinFound)
{
    browser.container.deleteAllObjects();
    makeCatalogue({"Été 2023/plan.txt", "photos/été/", "Projects/Budget.ods", "Projects/budget.ods", "ETE.txt"});
    fillTopLevel(browser.container);

    searchFor(QStringLiteral("été"));
    EXPECT_EQ(results(), (Lines{"photos/été/", "Été 2023/"}));

    field().clear();
    searchFor(QStringLiteral("BUDGET"));
    ASSERT_EQ(results(), (Lines{"Projects/Budget.ods", "Projects/budget.ods"}));
    pick(1);
    QTreeView &tree = *browser.container.widget();
    EXPECT_EQ(tree.currentIndex(), viewIndexOf(tree, recordAt(browser.container, "Projects/budget.ods")));
    QTest::keyClick(&tree, Qt::Key_Return);
    EXPECT_EQ(recordAt(browser.container, "Projects/budget.ods")->markState(), BrowserItem::marked);
    EXPECT_EQ(recordAt(browser.container, "Projects/Budget.ods")->markState(), BrowserItem::unmarked);
}

TEST_F(BrowserSearchTest, PickingAResultLeavesTheTreeAsTheUsersExpansionsWould)
{
    CatalogueBrowser byHand{owner};
    show(byHand);
    expandByHand(byHand, "src");
    expandByHand(byHand, "src/lib");
    expandByHand(byHand, "src/lib/deep");

    searchFor("y.h");
    ASSERT_EQ(results(), Lines{"src/lib/deep/y.h"});
    pick(0);
    EXPECT_EQ(recordLines(browser.container), recordLines(byHand.container));
    QTreeView &tree = *browser.container.widget();
    EXPECT_EQ(tree.currentIndex(), viewIndexOf(tree, recordAt(browser.container, "src/lib/deep/y.h")));
    EXPECT_TRUE(tree.selectionModel()->isSelected(tree.currentIndex()));
    EXPECT_EQ(QApplication::focusWidget(), &tree);

    // Enter in the tree still toggles the mark of the record the search put the cursor on.
    QTest::keyClick(&tree, Qt::Key_Return);
    EXPECT_EQ(recordAt(browser.container, "src/lib/deep/y.h")->markState(), BrowserItem::marked);

    // A directory found opens the branches above it only, and a branch open already stays so.
    field().clear();
    searchFor("zeta");
    pick(0);
    expandByHand(byHand, "src");
    EXPECT_EQ(tree.currentIndex(), viewIndexOf(tree, recordAt(browser.container, "src/Zeta/")));
    EXPECT_FALSE(tree.isExpanded(tree.currentIndex()));
}

TEST_F(BrowserSearchTest, MarkAllFoundMarksAsTheUsersTogglesWouldAndUnmarksNothing)
{
    // A browser made resets the mark counters, which all browsers share: this one comes first.
    CatalogueBrowser byHand{owner};
    show(byHand);
    // Marked before: one file found, and one file inside a directory found, which leaves that
    // directory partly marked.
    auto markBefore = [](CatalogueBrowser &window) {
        expandByHand(window, "docs");
        toggleByHand(window, "docs/lib.txt");
        expandByHand(window, "src");
        expandByHand(window, "src/lib");
        toggleByHand(window, "src/lib/util.c");
    };
    markBefore(byHand);
    // What the user does by hand: a partly marked directory takes two toggles, one that clears
    // it and one that marks all of it; what is marked is left alone.
    toggleByHand(byHand, "src/lib");
    toggleByHand(byHand, "src/lib");
    toggleByHand(byHand, "src/zlib");
    toggleByHand(byHand, "libtop.c");
    const Lines expected = recordLines(byHand.container);
    const auto byHandCounts = markCounts();

    const auto openByHand = openBranches(*byHand.container.widget());

    markBefore(browser);
    searchFor("lib");
    ASSERT_EQ(results().size(), 4U);
    clickMarkAllFound();
    EXPECT_EQ(recordLines(browser.container), expected);
    EXPECT_EQ(openBranches(*browser.container.widget()), openByHand);
    EXPECT_EQ(recordAt(browser.container, "src/lib/deep")->markState(), BrowserItem::marked);
    EXPECT_EQ(recordAt(browser.container, "docs")->markState(), BrowserItem::partlyMarked);
    EXPECT_EQ(markCounts(), std::make_pair(2 * byHandCounts.first, 2 * byHandCounts.second));
    EXPECT_TRUE(browser.widget()->isVisible()) << "the button's command was taken for a close";

    // Pressed again, it changes nothing: what is marked stays marked.
    clickMarkAllFound();
    EXPECT_EQ(recordLines(browser.container), expected);

    // Results inside a marked directory stay marked and open nothing; the one outside is marked.
    field().clear();
    searchFor("?.*");
    ASSERT_EQ(results(), (Lines{"src/lib/deep/x.c", "src/lib/deep/y.h", "src/Zeta/z.c"}));
    clickMarkAllFound();
    expandByHand(byHand, "src/Zeta");
    toggleByHand(byHand, "src/Zeta/z.c");
    EXPECT_EQ(recordLines(browser.container), recordLines(byHand.container));
    EXPECT_EQ(openBranches(*browser.container.widget()), openBranches(*byHand.container.widget()));
    EXPECT_EQ(openBranches(*browser.container.widget()),
              (std::vector<std::string>{"docs", "src", "src/lib", "src/Zeta"}));
}

TEST_F(BrowserSearchTest, EscapeClearsTheSearchAndKeepsTheTreeThenClosesTheBrowser)
{
    searchFor("*.c");
    expandByHand(browser, "src");
    const Lines tree = recordLines(browser.container);
    ASSERT_FALSE(results().empty());
    QTest::keyClick(&field(), Qt::Key_Escape);
    EXPECT_EQ(field().text(), QString());
    EXPECT_EQ(results(), Lines{});
    EXPECT_FALSE(resultsView().isVisible());
    EXPECT_FALSE(browser.search.markFoundButton.isEnabled());
    EXPECT_EQ(recordLines(browser.container), tree);
    EXPECT_TRUE(browser.widget()->isVisible());

    QTest::keyClick(browser.container.widget(), Qt::Key_Escape);
    EXPECT_FALSE(browser.widget()->isVisible()) << "with no search, Escape closes the browser";
}

// A catalogue of one path far deeper than the tree shows: 30,000 directories above one file.
class BrowserSearchDeepPathTest : public BrowserSearchTest
{
protected:
    static constexpr int depth = 30000;

    void SetUp() override
    {
        for (int level = 0; level < depth; ++level)
            directories += "d/";
        makeCatalogue({directories + "leaf"});
        show(browser);
    }

    std::string directories;
};

TEST_F(BrowserSearchDeepPathTest, AResultBelowTheLevelsShownIsFoundPickedAndMarked)
{
    searchFor("leaf");
    ASSERT_EQ(results(), Lines{directories + "leaf"});
    pick(0);
    QTreeView &tree = *browser.container.widget();
    EXPECT_EQ(QApplication::focusWidget(), &tree);
    ICnrCtl::ObjectCursor cursored(browser.container, ICnrCtl::ObjectCursor::Walk::cursored);
    const auto *record = static_cast<const BrowserItem *>(cursored.next());
    ASSERT_NE(record, nullptr);
    const std::string lastShown = directories.substr(0, 2 * ICnrModel::shownLevels - 1);
    EXPECT_EQ(record->entryPath(), lastShown) << "the last directory that the tree shows";
    EXPECT_TRUE(browser.search.countText.text().contains(QStringLiteral("30,001 levels deep")))
        << browser.search.countText.text().toStdString();

    // Enter marks it with every record below, the leaf too, and the directories above in part.
    QTest::keyClick(&tree, Qt::Key_Return);
    EXPECT_EQ(markCounts(), std::make_pair(depth, 1));
    QTest::keyClick(&tree, Qt::Key_Return);
    EXPECT_EQ(markCounts(), std::make_pair(0, 0));

    // Every directory is found; marking them all marks the top one with all below it.
    field().clear();
    searchFor("d");
    ASSERT_EQ(browser.search.resultCount(), depth);
    clickMarkAllFound();
    EXPECT_EQ(recordAt(browser.container, "d")->markState(), BrowserItem::marked);
    EXPECT_EQ(markCounts(), std::make_pair(depth, 1));
}

// A catalogue large enough that a search of all of it is still running when the user acts.
class BrowserSearchLargeCatalogueTest : public BrowserSearchTest
{
protected:
    void SetUp() override
    {
        clearCatalogue();
        for (int i = 0; i < 300000; ++i)
            addFilePath("dir" + std::to_string(i % 50) + "/file" + std::to_string(i));
        addFilePath("dir7/needle");
        show(browser);
    }
};

TEST_F(BrowserSearchLargeCatalogueTest, ANewSearchTextStopsTheOldSearchAndShowsOnlyItsOwnResults)
{
    QTest::keyClicks(&field(), "file");
    QTest::keyClick(&field(), Qt::Key_Return);
    QTest::keyClick(&field(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(&field(), "needle");
    QTest::keyClick(&field(), Qt::Key_Return);
    waitForTheSearch();
    EXPECT_EQ(results(), Lines{"dir7/needle"});
    EXPECT_EQ(browser.search.countText.text(), QStringLiteral("1 found"));
}

TEST_F(BrowserSearchLargeCatalogueTest, ClosingTheBrowserStopsTheSearch)
{
    QTest::keyClicks(&field(), "file");
    QTest::keyClick(&field(), Qt::Key_Return);
    const bool wasRunning = browser.search.isSearching();
    QTest::mouseClick(browser.closeButton.widget(), Qt::LeftButton);
    EXPECT_FALSE(browser.search.isSearching());
    EXPECT_FALSE(browser.widget()->isVisible());
    if (wasRunning) {
        EXPECT_TRUE(browser.search.countText.text().endsWith(QStringLiteral("before the search was stopped")));
    }
}

// Mark all found on many results marks in steps; closing the browser meanwhile finishes them, so
// that the counts the main window reads take in every result.
TEST_F(BrowserSearchLargeCatalogueTest, ClosingTheBrowserWhileMarkingFinishesTheMarks)
{
    searchFor("file");
    ASSERT_EQ(browser.search.resultCount(), 300000);
    QTest::mouseClick(browser.search.markFoundButton.widget(), Qt::LeftButton);
    QTest::mouseClick(browser.closeButton.widget(), Qt::LeftButton);
    EXPECT_FALSE(browser.search.isMarking());
    EXPECT_EQ(markCounts(), std::make_pair(50, 300000));
    EXPECT_EQ(recordAt(browser.container, "dir7")->markState(), BrowserItem::partlyMarked) << "needle is no result";
}

TEST_F(BrowserSearchLargeCatalogueTest, ALoadStopsTheSearchAndEmptiesItsResults)
{
    const PrivateFolder temporary("kobrant-search");
    const std::string catalogue = writeFile(fs::path(temporary.folderPath()) / "home.dir",
                                            "-rw-r--r-- 1 user group 5 2024-01-01 12:00 file.txt\n");
    browser.fileChooser = [&catalogue](QWidget *, const std::string &) {
        return std::optional<std::string>(catalogue);
    };
    QTest::keyClicks(&field(), "file");
    QTest::keyClick(&field(), Qt::Key_Return);
    QTest::mouseClick(browser.loadButton.widget(), Qt::LeftButton);
    pumpEventsUntil([this] { return !browser.isLoading(); });
    fs::remove(catalogue);
    EXPECT_FALSE(browser.search.isSearching());
    EXPECT_EQ(results(), Lines{});
    EXPECT_EQ(field().text(), QString());
    EXPECT_TRUE(field().isEnabled());

    searchFor("FILE");
    EXPECT_EQ(results(), Lines{"file.txt"});
}

} // namespace
