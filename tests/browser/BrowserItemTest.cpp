/*
 * Exercises the records of a catalogue tree through a real tree view, with keys and mouse clicks
 * as a user would send them. A test builds a catalogue from a list of paths, has the top level
 * filled from it, and then opens branches and marks records. It checks the outcome as text lines,
 * which show each record's depth and mark state, and through two global counters of marked
 * directories and files. Those counters outlive the records, so a test that marks and then starts
 * afresh sets them to zero itself.
 */
#include "browser/RecordLookup.h"
#include "browser/TopLevelFill.h"
#include "tests/browser/BrowserTree.h"
#include "tests/support/ProgramStateGuard.h"
#include "tests/support/TestApplication.h"

#include <QTest>

#include <gtest/gtest.h>

namespace {

using Lines = std::vector<std::string>;
using Counts = std::pair<int, int>;

// Records are named by a chain of names from the top level down, such as "d/s/a". In the expected
// lines two spaces stand for one level, and the number in brackets is the mark state: 0 unmarked,
// 1 marked, 2 partly marked.
class BrowserItemTest : public testing::Test
{
protected:
    // The view is shown and given the focus because the tests send it real keys. Its height leaves
    // room for the rows that the mouse test clicks by their position.
    void SetUp() override
    {
        view.resize(400, 800);
        view.show();
        view.setFocus();
    }

    // The catalogue is made first, since the top level is filled from it. Records of an earlier
    // load stay in the container, so a test that loads again deletes them first. A path that ends
    // in a slash makes a directory with nothing in it.
    void load(const std::vector<std::string> &paths)
    {
        makeCatalogue(paths);
        fillTopLevel(container);
    }

    // Finds only records that have been made already: below a closed directory that is its first
    // entry at most. A missing one fails the test here with its chain. EXPECT is used because
    // ASSERT cannot stand in a function that returns a value.
    BrowserItem *at(const std::string &chain) const
    {
        BrowserItem *record = recordAt(container, chain);
        EXPECT_NE(record, nullptr) << chain;
        return record;
    }

    // The user puts the cursor on the record and presses Enter.
    void open(const std::string &chain)
    {
        // Return switches the mark: an unmarked record becomes marked, a marked or partly marked
        // one becomes unmarked.
        view.setCurrentIndex(viewIndexOf(view, at(chain)));
        QTest::keyClick(&view, Qt::Key_Return);
    }

    // The user puts the cursor on the directory and opens its branch with the Right key.
    void expand(const std::string &chain)
    {
        const QModelIndex index = viewIndexOf(view, at(chain));
        view.setCurrentIndex(index);
        QTest::keyClick(&view, Qt::Key_Right);
        // A directory without records below it cannot expand, so a wrong chain or an empty
        // directory shows up here and not in a later comparison.
        EXPECT_TRUE(view.isExpanded(index)) << chain;
    }

    // The Left key closes an open branch. On a branch already closed it would move the cursor to
    // the parent instead.
    void collapse(const std::string &chain)
    {
        view.setCurrentIndex(viewIndexOf(view, at(chain)));
        QTest::keyClick(&view, Qt::Key_Left);
    }

    // First: the view needs the application.
    const ProgramStateGuard programState;
    // Declared before the container, which is given its address, so the view also outlives it.
    QTreeView view;
    ICnrCtl container{&view};
};

// Marked and partly marked directories both count as one in markedDirectoryCount, so a change from
// 2 to 1 adds nothing. Marking sets the count of marked entries to all 4 and clearing sets it to
// 0, while a change to partly marked leaves it alone. A state outside 0 to 2 is ignored, as 3 and
// -1 show.
TEST_F(BrowserItemTest, DirectoryMarkStatesFollowTheirTable)
{
    struct Case
    {
        int from;
        int to;
        int state;
        int countChange;
        IPointerHandle icon;
        int markedCount;
    };
    // A directory of 4 entries, 1 of them marked (its markedCount) before the change.
    const Case cases[] = {
        {0, 0, 0, 0, directoryIcon, 1},
        {0, 1, 1, 1, markedDirectoryIcon, 4},
        {0, 2, 2, 1, partlyMarkedDirectoryIcon, 1},
        {1, 0, 0, -1, directoryIcon, 0},
        {1, 1, 1, 0, markedDirectoryIcon, 4},
        {1, 2, 2, 0, partlyMarkedDirectoryIcon, 4},
        {2, 0, 0, -1, directoryIcon, 0},
        {2, 1, 1, 0, markedDirectoryIcon, 4},
        {2, 2, 2, 0, partlyMarkedDirectoryIcon, 1},
        {0, 3, 0, 0, directoryIcon, 1},
        {2, -1, 2, 0, partlyMarkedDirectoryIcon, 1},
    };
    CatalogueDirectory fourEntries("d");
    for (const char *name : {"a", "b", "c", "e"})
        addFile(fourEntries, name, {});
    for (const Case &c : cases) {
        auto *directory = new DirectoryItem(fourEntries, container);
        container.addObject(directory);
        directory->setMarkState(c.from);
        // Starting from marked, setMarkState(1) has already put the count at 4, and one more would
        // make it 5. From the other states this call supplies the one marked entry that the table
        // assumes.
        if (c.from != 1)
            directory->changeMarkedCount(1);
        // Taken after the starting state is set, so that only the change under test is measured.
        // The counter runs on from case to case.
        const int before = markedDirectoryCount;
        directory->setMarkState(c.to);
        EXPECT_EQ(directory->markState(), c.state) << c.from << " -> " << c.to;
        EXPECT_EQ(markedDirectoryCount - before, c.countChange) << c.from << " -> " << c.to;
        EXPECT_EQ(directory->icon(), c.icon) << c.from << " -> " << c.to;
        EXPECT_EQ(directory->markedCount(), c.markedCount) << c.from << " -> " << c.to;
        EXPECT_EQ(markedFileCount, 0);
    }
}

// A file has no partly marked state: 2 is ignored and leaves both a marked and an unmarked file as
// they were.
TEST_F(BrowserItemTest, FileMarkStatesFollowTheirTable)
{
    struct Case
    {
        int from;
        int to;
        int state;
        int countChange;
        IPointerHandle icon;
    };
    const Case cases[] = {
        {0, 0, 0, 0, fileIcon},       {0, 1, 1, 1, markedFileIcon}, {1, 0, 0, -1, fileIcon},
        {1, 1, 1, 0, markedFileIcon}, {0, 2, 0, 0, fileIcon},       {1, 2, 1, 0, markedFileIcon},
    };
    const CatalogueFile entry("f");
    for (const Case &c : cases) {
        auto *file = new FileItem(entry, container);
        container.addObject(file);
        file->setMarkState(c.from);
        const int before = markedFileCount;
        file->setMarkState(c.to);
        EXPECT_EQ(file->markState(), c.state) << c.from << " -> " << c.to;
        EXPECT_EQ(markedFileCount - before, c.countChange) << c.from << " -> " << c.to;
        EXPECT_EQ(file->icon(), c.icon) << c.from << " -> " << c.to;
        EXPECT_EQ(markedDirectoryCount, 0);
    }
}

// Every kind of file is a record of its own kind: its icon, marked and not, and its kind in the
// words of its tool tip and accessible description, a link with its target from the catalogue.
TEST_F(BrowserItemTest, EveryKindOfFileShowsItsKindAndIsMarkedAsAFileIs)
{
    const struct
    {
        EntryKind kind;
        std::string target;
        IPointerHandle icon;
        IPointerHandle markedIcon;
        // The words expected before the mark, with the line end that separates them from it. They
        // are empty for a regular file, whose text is the mark alone.
        QString words;
    } cases[] = {
        {EntryKind::regularFile, "", fileIcon, markedFileIcon, ""},
        {EntryKind::symbolicLink, "../x", symbolicLinkIcon, markedSymbolicLinkIcon, "symbolic link to ../x\n"},
        {EntryKind::symbolicLink, "", symbolicLinkIcon, markedSymbolicLinkIcon, "symbolic link\n"},
        {EntryKind::hardLink, "etc/a", hardLinkIcon, markedHardLinkIcon, "hard link to etc/a\n"},
        {EntryKind::symbolicLink, "caf\xe9", symbolicLinkIcon, markedSymbolicLinkIcon, "symbolic link to caf\\xe9\n"},
        {EntryKind::namedPipe, "", namedPipeIcon, markedNamedPipeIcon, "named pipe\n"},
        {EntryKind::characterDevice, "", characterDeviceIcon, markedCharacterDeviceIcon, "character device\n"},
        {EntryKind::blockDevice, "", blockDeviceIcon, markedBlockDeviceIcon, "block device\n"},
        {EntryKind::socket, "", socketIcon, markedSocketIcon, "socket\n"},
    };
    const QAbstractItemModel &model = *view.model();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.words.toStdString());
        container.deleteAllObjects();
        // Both counters are global and are set back by hand, so that each kind starts without
        // marks.
        markedDirectoryCount = 0;
        markedFileCount = 0;
        clearCatalogue();
        EntryDetails details;
        details.kind = c.kind;
        // The same kind is tried below a directory and at the top level.
        for (const char *path : {"d/entry", "top"})
            addFilePath(path, details, c.target);
        // A second entry in d keeps it partly marked when d/entry is marked. With only one entry,
        // d would become wholly marked.
        addFilePath("d/other");
        // The paths were added one by one and not through makeCatalogue(), so the totals are
        // computed here, before the records are made.
        computeDirectoryTotals();
        fillTopLevel(container);
        expand("d");
        for (const char *chain : {"d/entry", "top"}) {
            // Looks the record up anew on each call, because it is used both before and after the
            // mark changes.
            const auto words = [&] {
                const QModelIndex index = viewIndexOf(view, at(chain));
                EXPECT_EQ(model.data(index, Qt::ToolTipRole), model.data(index, Qt::AccessibleDescriptionRole));
                return model.data(index, Qt::AccessibleDescriptionRole).toString();
            };
            EXPECT_EQ(at(chain)->icon(), c.icon) << chain;
            EXPECT_EQ(words(), c.words + "not marked") << chain;
            open(chain);
            EXPECT_EQ(at(chain)->icon(), c.markedIcon) << chain;
            EXPECT_EQ(words(), c.words + "marked") << chain;
        }
        EXPECT_EQ(recordLines(container), (Lines{"d/ (2)", "  entry (1)", "  other (0)", "top (1)"}));
        // The one directory is d, counted although only partly marked; the two files are d/entry
        // and top. Clearing d/entry also clears d and leaves top alone, hence 0 and 1 below.
        EXPECT_EQ(markCounts(), Counts(1, 2));
        open("d/entry");
        EXPECT_EQ(at("d/entry")->icon(), c.icon);
        EXPECT_EQ(markCounts(), Counts(0, 1));
    }
}

// The tree shows names that UTF-8 text would show alike apart; the records keep the bytes.
TEST_F(BrowserItemTest, NamesOfDifferentBytesShowApart)
{
    // A byte that is no valid UTF-8, a control character and a character that reverses the text
    // direction show as escapes; valid Cyrillic shows as itself. The literal is split before "fdp"
    // because f and d are hexadecimal digits and would be read as part of the escape.
    load({"caf\xe9", "caf\xe8", "d\r/x",
          "\xe2\x80\xae"
          "fdp.exe",
          "\xd0\xb4\xd0\xb0"});
    expand("d\r");
    const QAbstractItemModel &model = *view.model();
    const std::pair<std::string, QString> shown[] = {
        {"caf\xe9", QStringLiteral("caf\\xe9")},
        {"caf\xe8", QStringLiteral("caf\\xe8")},
        {"d\r", QStringLiteral("d\\r")},
        {"d\r/x", QStringLiteral("x")},
        {"\xe2\x80\xae"
         "fdp.exe",
         QStringLiteral("\\u202efdp.exe")},
        {"\xd0\xb4\xd0\xb0", QStringLiteral("да")},
    };
    for (const auto &[chain, text] : shown) {
        const QModelIndex index = viewIndexOf(view, at(chain));
        EXPECT_EQ(model.data(index, Qt::DisplayRole).toString(), text) << chain;
        EXPECT_EQ(model.data(index, Qt::AccessibleTextRole).toString(), text) << chain;
    }
    // Only the view's text is escaped; the record still gives the raw bytes.
    EXPECT_EQ(at("caf\xe9")->text(), "caf\xe9");
    EXPECT_EQ(at("d\r")->entryPath(), "d\r");
}

TEST_F(BrowserItemTest, RecordsSayTheirMarkInWords)
{
    load({"d/a/x", "d/b"});
    expand("d");
    open("d/a");
    const QAbstractItemModel &model = *view.model();
    auto wordsOf = [&](const std::string &chain) {
        return model.data(viewIndexOf(view, at(chain)), Qt::AccessibleDescriptionRole).toString();
    };
    // One of the two entries of d is marked, so d itself is partly marked.
    EXPECT_EQ(wordsOf("d"), QStringLiteral("partly marked"));
    EXPECT_EQ(wordsOf("d/a"), QStringLiteral("marked"));
    EXPECT_EQ(wordsOf("d/b"), QStringLiteral("not marked"));
    EXPECT_EQ(model.data(viewIndexOf(view, at("d")), Qt::ToolTipRole).toString(), QStringLiteral("partly marked"));
}

// Here the file is all that d holds, so marking it marks d wholly and clearing it clears d.
TEST_F(BrowserItemTest, TheOnlyFileOfADirectoryCarriesItsDirectory)
{
    load({"d/only.txt"});
    open("d/only.txt");
    EXPECT_EQ(recordLines(container), (Lines{"d/ (1)", "  only.txt (1)"}));
    EXPECT_EQ(markCounts(), Counts(1, 1));
    open("d/only.txt");
    EXPECT_EQ(recordLines(container), (Lines{"d/ (0)", "  only.txt (0)"}));
    EXPECT_EQ(markCounts(), Counts(0, 0));
}

TEST_F(BrowserItemTest, MarksSpreadUpOneLevelAtATime)
{
    load({"d/s/a", "d/s/b", "d/s/c", "d/x"});
    expand("d");
    expand("d/s");
    for (const char *file : {"d/s/a", "d/s/b", "d/s/c"})
        open(file);
    // All three entries of s are marked, so s is marked, but only one of the two entries of d is.
    // The count of 2 directories already includes the partly marked d, so it stays at 2 when d/x
    // completes it.
    EXPECT_EQ(recordLines(container), (Lines{"d/ (2)", "  s/ (1)", "    a (1)", "    b (1)", "    c (1)", "  x (0)"}));
    EXPECT_EQ(markCounts(), Counts(2, 3));
    open("d/x");
    EXPECT_EQ(at("d")->markState(), BrowserItem::marked);
    EXPECT_EQ(markCounts(), Counts(2, 4));
}

TEST_F(BrowserItemTest, ClearingAPartlyMarkedDirectoryClearsEverythingBelowIt)
{
    struct Case
    {
        bool alsoMarkX;
        int parentAfter;
        Counts countsAfter;
    };
    // Without x nothing stays marked. With x, the directory d keeps one marked entry out of two,
    // so it stays partly marked and the counts end at one directory and one file.
    for (const Case &c : {Case{false, 0, {0, 0}}, Case{true, 2, {1, 1}}}) {
        container.deleteAllObjects();
        markedDirectoryCount = 0;
        markedFileCount = 0;
        load({"d/s/t/deep", "d/s/a", "d/s/b", "d/x"});
        expand("d");
        expand("d/s");
        expand("d/s/t");
        open("d/s/t/deep");
        open("d/s/a");
        if (c.alsoMarkX)
            open("d/x");
        // Two of the three entries of s are marked: a, and t through its only file deep.
        ASSERT_EQ(at("d/s")->markState(), BrowserItem::partlyMarked);

        // Return on a partly marked directory clears it; it does not complete the marks.
        open("d/s");

        EXPECT_EQ(at("d")->markState(), c.parentAfter) << c.alsoMarkX;
        for (const char *below : {"d/s", "d/s/t", "d/s/t/deep", "d/s/a", "d/s/b"})
            EXPECT_EQ(at(below)->markState(), BrowserItem::unmarked) << below;
        EXPECT_EQ(markCounts(), c.countsAfter) << c.alsoMarkX;
    }
}

TEST_F(BrowserItemTest, MarkingADirectoryMarksWhatIsBelowItAndNoOtherTopLevelRecord)
{
    load({"one/sub/f", "one/g", "two/h", "top.txt"});
    expand("one");
    open("one");
    EXPECT_EQ(recordLines(container),
              (Lines{"one/ (1)", "  sub/ (1)", "    f (1)", "  g (1)", "two/ (0)", "  h (0)", "top.txt (0)"}));
    // The directories are one and sub, the files f and g. The file f has a record although sub was
    // never opened, because expanding one gives each directory below it its first entry.
    EXPECT_EQ(markCounts(), Counts(2, 2));
    open("top.txt");
    EXPECT_EQ(at("two")->markState(), BrowserItem::unmarked);
    EXPECT_EQ(markCounts(), Counts(2, 3));
}

TEST_F(BrowserItemTest, AnUnexpandedDirectoryCountsItselfAndItsPlaceholder)
{
    // The counters see only records that exist. Each top-level directory starts with a record for
    // its first entry alone, so y, b and c are not counted when their directories are marked.
    load({"files/a", "files/b", "files/c", "dirs/x/", "dirs/y/"});
    open("dirs");
    EXPECT_EQ(markCounts(), Counts(2, 0)) << "dirs and its placeholder x";
    open("files");
    EXPECT_EQ(markCounts(), Counts(3, 1)) << "files and its placeholder a";
}

// Names that differ only in case are two entries: each has a record of its own, which the
// finders tell apart by their bytes.
TEST_F(BrowserItemTest, FindersTellCaseTwinsApart)
{
    load({"Src/lib/", "Src/LIB/", "Src/README", "Src/readme", "src/"});
    expand("Src");
    EXPECT_EQ(recordLines(container),
              (Lines{"Src/ (0)", "  LIB/ (0)", "  lib/ (0)", "  README (0)", "  readme (0)", "src/ (0)"}));
    const ICnrObj *src = at("Src");
    // A null parent stands for the top level. Directories are looked up by a catalogue path that
    // ends in a slash, files by their bare name below the parent.
    EXPECT_EQ(findDirectoryItem(*findDirectory("Src/"), nullptr, container), src);
    EXPECT_EQ(findDirectoryItem(*findDirectory("src/"), nullptr, container), at("src"));
    EXPECT_EQ(findDirectoryItem(*findDirectory("Src/lib/"), src, container), at("Src/lib"));
    EXPECT_EQ(findDirectoryItem(*findDirectory("Src/LIB/"), src, container), at("Src/LIB"));
    EXPECT_EQ(findFileItem("readme", src, container), at("Src/readme"));
    EXPECT_EQ(findFileItem("README", src, container), at("Src/README"));
    EXPECT_EQ(findFileItem("ReadMe", src, container), nullptr);
    EXPECT_EQ(findFileItem("lib", src, container), nullptr) << "a directory is no file";
    EXPECT_EQ(findDirectoryItem(*findDirectory("Src/lib/"), nullptr, container), nullptr)
        << "only the records directly below";
}

TEST_F(BrowserItemTest, TheTopLevelHoldsEachDirectoryWithItsFirstEntryThenTheFiles)
{
    // Directories come before files at each level, so c gets sub/ as its first entry although
    // "first.txt" sorts before it. The order of the paths given does not matter: b shows x, not y.
    load({"zz.txt", "b/y", "b/x", "a/", "c/sub/f", "c/first.txt", "A.txt"});
    EXPECT_EQ(recordLines(container),
              (Lines{"a/ (0)", "b/ (0)", "  x (0)", "c/ (0)", "  sub/ (0)", "A.txt (0)", "zz.txt (0)"}));
    EXPECT_EQ(static_cast<DirectoryItem *>(at("c/sub"))->path(), "c/sub/");
    // Counts the entries in the catalogue, sub and first.txt, although only sub has a record so
    // far.
    EXPECT_EQ(static_cast<DirectoryItem *>(at("c"))->childCount(), 2);
}

TEST_F(BrowserItemTest, ExpansionFillsABranchOnceAndKeepsEachDirectoryOneLevelAhead)
{
    load({"d/A/a1", "d/B/b1", "d/C/c1", "d/x", "d/y"});
    expand("d");
    // The expansion adds the rest of d and gives A, B and C one entry each, so that the view can
    // offer to open them in turn.
    const Lines filled{"d/ (0)",   "  A/ (0)",   "    a1 (0)", "  B/ (0)", "    b1 (0)",
                       "  C/ (0)", "    c1 (0)", "  x (0)",    "  y (0)"};
    EXPECT_EQ(recordLines(container), filled);
    collapse("d");
    expand("d");
    EXPECT_EQ(recordLines(container), filled) << "a second expansion adds nothing";
}

TEST_F(BrowserItemTest, ExpansionOfEachShapeOfDirectory)
{
    struct Case
    {
        const char *what;
        std::vector<std::string> paths;
        Lines expected;
    };
    const Case cases[] = {
        {"one file only", {"d/f"}, {"d/ (0)", "  f (0)"}},
        {"files only", {"d/c", "d/a", "d/b"}, {"d/ (0)", "  a (0)", "  b (0)", "  c (0)"}},
        {"one subdirectory", {"d/s/inner/", "d/s/file"}, {"d/ (0)", "  s/ (0)", "    inner/ (0)"}},
        {"an empty subdirectory", {"d/empty/", "d/full/f"}, {"d/ (0)", "  empty/ (0)", "  full/ (0)", "    f (0)"}},
    };
    for (const Case &c : cases) {
        // No marks are made in this test, so the counters need no reset between the cases.
        container.deleteAllObjects();
        load(c.paths);
        expand("d");
        EXPECT_EQ(recordLines(container), c.expected) << c.what;
    }
    // Uses the tree of the last case, which therefore has to stay last. An empty directory gets no
    // first entry, and so the view has nothing to expand.
    EXPECT_FALSE(view.model()->hasChildren(viewIndexOf(view, at("d/empty")))) << "offers no expander";
}

TEST_F(BrowserItemTest, RecordsMadeBelowAMarkedDirectoryAreMarked)
{
    load({"d/s/t", "d/u/v", "d/f1", "d/f2", "e/g"});
    open("d");
    // Before the expansion only d and its first entry s have records.
    ASSERT_EQ(markCounts(), Counts(2, 0));
    expand("d");
    EXPECT_EQ(recordLines(container), (Lines{"d/ (1)", "  s/ (1)", "    t (1)", "  u/ (1)", "    v (1)", "  f1 (1)",
                                             "  f2 (1)", "e/ (0)", "  g (0)"}));
    EXPECT_EQ(markCounts(), Counts(3, 4)) << "u, and the files t, v, f1 and f2";
}

TEST_F(BrowserItemTest, RecordsMadeBelowAnUnmarkedOrPartlyMarkedDirectoryAreNot)
{
    load({"d/s/t", "d/u/v", "d/f1"});
    // The placeholder is marked while its branch is closed, which a program can do and a user cannot.
    at("d/s")->opened(container);
    ASSERT_EQ(at("d")->markState(), BrowserItem::partlyMarked);
    // At this point d, partly marked, and s are counted, and t has no record yet. The expansion
    // then makes t below the marked s, which adds the one file expected below.
    const Counts before = markCounts();
    expand("d");
    EXPECT_EQ(recordLines(container), (Lines{"d/ (2)", "  s/ (1)", "    t (1)", "  u/ (0)", "    v (0)", "  f1 (0)"}))
        << "only the placeholder of the marked s is made marked";
    EXPECT_EQ(markCounts(), Counts(before.first, before.second + 1));
    open("d/s/t");
    EXPECT_EQ(at("d/s")->markState(), BrowserItem::unmarked) << "its one entry is no longer marked";
    EXPECT_EQ(at("d")->markState(), BrowserItem::unmarked);
    EXPECT_EQ(markCounts(), Counts(0, 0));
}

TEST_F(BrowserItemTest, ExpansionByDoubleClickAndExpanderMarksAndFills)
{
    load({"d/a", "d/b", "e/c", "e/d"});
    const QModelIndex d = viewIndexOf(view, at("d"));
    // The double click lands on the row itself, which both marks d and opens it. So b, made by
    // that expansion, is marked as well.
    const QPoint centre = view.visualRect(d).center();
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, centre);
    QTest::mouseDClick(view.viewport(), Qt::LeftButton, {}, centre);
    EXPECT_EQ(at("d")->markState(), BrowserItem::marked);
    EXPECT_EQ(recordLines(container).size(), 5u) << "d, a, b, e, c";
    EXPECT_EQ(at("d/b")->markState(), BrowserItem::marked);

    // Measured only now, because opening d has moved the row of e down.
    const QRect e = view.visualRect(viewIndexOf(view, at("e")));
    // The expander lies in the indentation to the left of the item's rectangle, so half an
    // indentation further left hits its middle. A click there fills the branch, which adds the
    // record for e/d, and marks nothing.
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, QPoint(e.left() - view.indentation() / 2, e.center().y()));
    EXPECT_EQ(recordLines(container).size(), 6u);
    EXPECT_EQ(at("e")->markState(), BrowserItem::unmarked);
}

} // namespace
