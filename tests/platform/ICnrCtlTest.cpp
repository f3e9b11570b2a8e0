/*
 * Exercises a container of records on a real tree view, from the order of its records to who
 * deletes them. Keys and clicks go to the view, the container calls the record concerned, and what
 * that callback adds or changes comes back through the model, where signal spies count the
 * notifications. Records keep counts of openings and expansions, and those made by the fixture
 * also count their deletion. The later tests cover refresh held back, blocks of records and trees
 * too deep for recursion or for the view.
 */
#include "platform/ICnrCtl.h"

#include "platform/ICnrModel.h"
#include "platform/IResourceLibrary.h"
#include "tests/platform/TestRecord.h"
#include "tests/support/ProgramStateGuard.h"
#include "tests/support/TestApplication.h"

#include <QSignalSpy>
#include <QTest>
#include <QTreeView>

#include <gtest/gtest.h>

namespace {

using Walk = ICnrCtl::ObjectCursor::Walk;
using Texts = std::vector<std::string>;

// A shown tree view with a container on it, so that Qt Test's input reaches real rows.
class ICnrCtlTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // The mouse helpers take their positions from visualRect(), so the view must be shown,
        // with room for the rows they click.
        view.resize(400, 600);
        view.show();
        view.setFocus();
    }

    // The container owns the record, so the pointer returned is good until deleteAllObjects() or
    // the end of the container. Each record made here adds to deletions when it goes.
    TestRecord *add(std::string_view text, ICnrObj *parent = nullptr, TestRecord::Expansion expansion = {})
    {
        auto *record = new TestRecord(container, text, std::move(expansion), &deletions);
        container.addObject(record, parent);
        return record;
    }

    // Looks the index up anew on each call, since a plain QModelIndex should not be kept across
    // changes that move its row.
    QModelIndex indexOf(int row, const QModelIndex &parent = {}) const { return view.model()->index(row, 0, parent); }

    void makeCurrent(const QModelIndex &index) { view.setCurrentIndex(index); }

    // The expander of a row sits in the indentation to the left of its text.
    QPoint expanderOf(const QModelIndex &index) const
    {
        const QRect rect = view.visualRect(index);
        // Half an indentation to the left is the middle of the expander's column: with a row's
        // rectangle starting at 40 and an indentation of 20, the click lands at 30.
        return {rect.left() - view.indentation() / 2, rect.center().y()};
    }

    // What a user's double click gives a widget: a press and a release, then the double click.
    void doubleClick(const QModelIndex &index)
    {
        const QPoint centre = view.visualRect(index).center();
        QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, centre);
        QTest::mouseDClick(view.viewport(), Qt::LeftButton, {}, centre);
    }

    // Declared ahead of the container, so it still exists when the container's destructor deletes
    // the records that count here.
    int deletions = 0;
    // First: the view needs the application.
    const ProgramStateGuard programState;
    QTreeView view;
    // Declared after the view, so it is destroyed first, while the view it was given still exists.
    ICnrCtl container{&view};
};

// A branch that adds two records below its placeholder each time it is first opened.
TestRecord::Expansion addsTwoOnce()
{
    return [](TestRecord &record, ICnrCtl &container) {
        // The number of children serves as the memory of an earlier opening: with the placeholder
        // alone it is 1 and two records are added; after that it is 3 and nothing happens. The
        // branch must therefore start with no more than one child.
        if (textsOf(container, Walk::children, &record).size() > 1)
            return;
        container.addObject(new TestRecord(container, "second"), &record);
        container.addObject(new TestRecord(container, "third"), &record);
    };
}

// Children are added to zeta after alpha exists, so the order of the calls differs from the order
// of the walk. The descendants walk gives a record before its children and finishes those before
// the next sibling, hence a2x between a2 and a3. A walk that starts at a record leaves that record
// out, and one without a start covers the whole tree.
TEST_F(ICnrCtlTest, KeepsTheOrderOfInsertion)
{
    TestRecord *zeta = add("zeta");
    TestRecord *alpha = add("alpha");
    add("z2", zeta);
    add("a1", alpha);
    TestRecord *a2 = add("a2", alpha);
    add("a2x", a2);
    add("a3", alpha);

    EXPECT_EQ(textsOf(container, Walk::children), (Texts{"zeta", "alpha"}));
    EXPECT_EQ(textsOf(container, Walk::children, alpha), (Texts{"a1", "a2", "a3"}));
    EXPECT_EQ(textsOf(container, Walk::descendants), (Texts{"zeta", "z2", "alpha", "a1", "a2", "a2x", "a3"}));
    EXPECT_EQ(textsOf(container, Walk::descendants, alpha), (Texts{"a1", "a2", "a2x", "a3"}));
    Texts visited;
    container.forEachDescendant(nullptr, [&visited](ICnrObj *record) { visited.emplace_back(record->text()); });
    EXPECT_EQ(visited, textsOf(container, Walk::descendants));
    EXPECT_EQ(container.parentObject(a2), alpha);
    EXPECT_EQ(container.parentObject(alpha), nullptr);

    EXPECT_EQ(view.model()->rowCount(), 2);
    EXPECT_EQ(view.model()->index(1, 0).data().toString(), QStringLiteral("alpha"));
    EXPECT_EQ(view.model()->rowCount(indexOf(1)), 3);
}

TEST_F(ICnrCtlTest, TheCursoredWalkGivesTheRecordWithTheCursor)
{
    add("one");
    add("two");
    // Without a current row the walk is empty; it does not fall back to the first record.
    EXPECT_EQ(textsOf(container, Walk::cursored), Texts{});
    makeCurrent(indexOf(1));
    EXPECT_EQ(textsOf(container, Walk::cursored), Texts{"two"});
}

TEST_F(ICnrCtlTest, EnterAndADoubleClickOpenTheRecordWithTheCursor)
{
    add("first");
    TestRecord *second = add("second");
    makeCurrent(indexOf(1));
    // Key_Return is the main key and Key_Enter the one on the keypad; each must count as one
    // opening.
    QTest::keyClick(&view, Qt::Key_Return);
    EXPECT_EQ(second->openings, 1);
    QTest::keyClick(&view, Qt::Key_Enter);
    EXPECT_EQ(second->openings, 2);

    TestRecord *first = static_cast<TestRecord *>(ICnrModel::recordAt(view.model()->index(0, 0)));
    doubleClick(indexOf(0));
    // The double click comes with a plain click before it, and the pair must still open the record
    // just once. The count of the other record stays at 2, so the click has moved the cursor
    // before the opening.
    EXPECT_EQ(first->openings, 1);
    EXPECT_EQ(second->openings, 2);
}

// Four ways to open a branch must have the same effect: one expansion callback, and its new
// records laid out under the branch at once. The tree is rebuilt for each way, so the counter
// starts from zero.
TEST_F(ICnrCtlTest, OpeningABranchLetsItAddItsChildren)
{
    enum class How { right, plus, expander, doubleClick };
    for (const How how : {How::right, How::plus, How::expander, How::doubleClick}) {
        const int c = static_cast<int>(how);
        container.deleteAllObjects();
        add("before");
        TestRecord *branch = add("branch", nullptr, addsTwoOnce());
        add("first", branch);
        add("after");
        // This index can be kept through the opening, because the new rows go in below the branch
        // and it stays at row 1 of the top level.
        const QModelIndex branchIndex = indexOf(1);
        makeCurrent(branchIndex);
        view.setFocus();

        switch (how) {
        case How::right:
            QTest::keyClick(&view, Qt::Key_Right);
            break;
        case How::plus:
            QTest::keyClick(&view, Qt::Key_Plus);
            break;
        case How::expander:
            QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, expanderOf(branchIndex));
            break;
        case How::doubleClick:
            doubleClick(branchIndex);
            break;
        }

        EXPECT_EQ(branch->expansions, 1) << "way " << c;
        EXPECT_TRUE(view.isExpanded(branchIndex)) << "way " << c;
        EXPECT_EQ(view.model()->rowCount(branchIndex), 3) << "way " << c;
        EXPECT_EQ(indexOf(2, branchIndex).data().toString(), QStringLiteral("third")) << "way " << c;
        EXPECT_TRUE(view.visualRect(indexOf(2, branchIndex)).isValid()) << "way " << c << ": shown under the branch";
        // The row after the branch must have moved down past the last new child; a stale layout
        // would leave it where it was.
        EXPECT_GT(view.visualRect(indexOf(2)).top(), view.visualRect(indexOf(2, branchIndex)).top()) << "way " << c;
    }
}

// Opening the branch again runs the callback a second time, so expansions is 2, but the callback
// finds three children and adds none. Had collapsing dropped records, it would have added them
// again or the order would differ.
TEST_F(ICnrCtlTest, CollapsingKeepsEveryRecord)
{
    TestRecord *branch = add("branch", nullptr, addsTwoOnce());
    add("first", branch);
    makeCurrent(indexOf(0));
    QTest::keyClick(&view, Qt::Key_Right);
    QTest::keyClick(&view, Qt::Key_Left);
    EXPECT_FALSE(view.isExpanded(indexOf(0)));
    EXPECT_EQ(view.model()->rowCount(indexOf(0)), 3);
    QTest::keyClick(&view, Qt::Key_Plus);
    EXPECT_EQ(branch->expansions, 2);
    EXPECT_EQ(textsOf(container, Walk::children, branch), (Texts{"first", "second", "third"}));
}

TEST_F(ICnrCtlTest, WhatACallbackAddsReachesTheViewAsOneInsertionPerParent)
{
    TestRecord *branch = add("branch", nullptr, [](TestRecord &record, ICnrCtl &container) {
        // Six records go to four parents here. Only the branch was in the view before, so a, b and
        // c are its new rows and their placeholders need no insertion of their own.
        for (const char *name : {"a", "b", "c"}) {
            auto *child = new TestRecord(container, name);
            container.addObject(child, &record);
            container.addObject(new TestRecord(container, "placeholder"), child);
        }
    });
    add("first", branch);
    QSignalSpy insertions(view.model(), &QAbstractItemModel::rowsInserted);
    makeCurrent(indexOf(0));
    QTest::keyClick(&view, Qt::Key_Right);
    // The arguments of rowsInserted are the parent, the first row and the last row. Row 0 is the
    // record already there, so the three new ones are rows 1 to 3. The count is asserted because
    // at(0) needs an entry.
    ASSERT_EQ(insertions.count(), 1);
    EXPECT_EQ(insertions.at(0).at(1).toInt(), 1);
    EXPECT_EQ(insertions.at(0).at(2).toInt(), 3);
    EXPECT_EQ(view.model()->rowCount(indexOf(3, indexOf(0))), 1) << "the new records' own children came with them";
}

TEST_F(ICnrCtlTest, IconChangesInACallbackReachTheViewAsOneRangePerParent)
{
    class Marking : public TestRecord
    {
    public:
        using TestRecord::TestRecord;
        // Changes the icons of all records below first and its own last, so the changes fall under
        // two parents: this record and the top level.
        void opened(ICnrCtl &container) override
        {
            ICnrCtl::ObjectCursor cursor(container, Walk::descendants, this);
            while (ICnrObj *record = cursor.next())
                record->setIcon(5);
            setIcon(4);
        }
    };
    // A few rows, and so many that the view takes them in with its next layout.
    for (const int children : {100, 100000}) {
        SCOPED_TRACE(children);
        container.deleteAllObjects();
        auto *parent = new Marking(container, "parent");
        container.addObject(parent);
        for (int i = 0; i < children; ++i)
            add("child", parent);
        // Opened before the spy exists, so that only the changes made by the callback are counted.
        view.expand(indexOf(0));
        QSignalSpy changes(view.model(), &QAbstractItemModel::dataChanged);
        makeCurrent(indexOf(0));
        QTest::keyClick(&view, Qt::Key_Return);
        // Two ranges are expected however many children there are. The first covers all the
        // children, rows 0 to 99 in the smaller run; the other is for the parent's own row.
        ASSERT_EQ(changes.count(), 2);
        EXPECT_EQ(changes.at(0).at(0).value<QModelIndex>().row(), 0);
        EXPECT_EQ(changes.at(0).at(1).value<QModelIndex>().row(), children - 1);
        const QModelIndex last = indexOf(children - 1, indexOf(0));
        // QIcon has no comparison of its own, so both icons are drawn at the same size and the
        // images compared.
        EXPECT_EQ(last.data(Qt::DecorationRole).value<QIcon>().pixmap(25).toImage(),
                  IResourceLibrary::loadIcon(5).pixmap(25).toImage());
        // The view still knows where each row is: scrolled to the last, it finds it there.
        view.scrollTo(last);
        EXPECT_EQ(view.indexAt(view.visualRect(last).center()), last);
    }

    TestRecord *single = add("single");
    QSignalSpy direct(view.model(), &QAbstractItemModel::dataChanged);
    single->setIcon(3);
    EXPECT_EQ(direct.count(), 1) << "outside a callback a change reaches the view at once";
}

// A record that says it never takes children shows no branch, and its index, made from its row
// or from the record, leads back to it.
TEST_F(ICnrCtlTest, ARecordThatTakesNoChildrenShowsNoBranch)
{
    class Leaf : public ICnrObj
    {
    public:
        // Branch::never is what should reach the view as the flag Qt::ItemNeverHasChildren.
        Leaf(ICnrCtl &container, std::string_view text) : ICnrObj(container, text, 3, Branch::never) {}
    };
    TestRecord *folder = add("folder");
    add("inside", folder);
    auto *leaf = new Leaf(container, "leaf");
    container.addObject(leaf);
    struct Row
    {
        int row;
        const ICnrObj *record;
        bool neverHasChildren;
    };
    for (const Row &row : {Row{0, folder, false}, Row{1, leaf, true}}) {
        const QModelIndex index = indexOf(row.row);
        EXPECT_EQ(ICnrModel::recordAt(index), row.record);
        EXPECT_EQ(index.flags().testFlag(Qt::ItemNeverHasChildren), row.neverHasChildren);
        EXPECT_EQ(view.model()->parent(index), QModelIndex());
        // setCursor() starts from the record and has to find its index, while indexOf() starts
        // from the row; the two must be equal for the view to treat them as one item. The cast is
        // sound because both records were created as non-const objects.
        container.setCursor(const_cast<ICnrObj *>(row.record));
        EXPECT_EQ(view.currentIndex(), index) << "the record's own index equals its row's";
        container.expand(const_cast<ICnrObj *>(row.record));
        // The folder opens, while the leaf stays closed although the same call was made for it.
        EXPECT_EQ(view.isExpanded(index), !row.neverHasChildren);
    }
    EXPECT_EQ(ICnrModel::recordAt(view.model()->parent(indexOf(0, indexOf(0)))), folder);
}

// Twelve records are added while refresh is off, and the model must report just the old row until
// it is on again. Then "new" and "last" arrive together as rows 1 and 2, and the ten children come
// with their parent, so one insertion is enough.
TEST_F(ICnrCtlTest, RefreshOffHoldsBackEverythingUntilItIsOnAgain)
{
    add("old");
    QSignalSpy insertions(view.model(), &QAbstractItemModel::rowsInserted);
    container.disableRefresh();
    TestRecord *top = add("new");
    for (int i = 0; i < 10; ++i)
        add("child", top);
    add("last");
    EXPECT_EQ(view.model()->rowCount(), 1);
    EXPECT_EQ(insertions.count(), 0);
    container.enableRefresh();
    EXPECT_EQ(insertions.count(), 1);
    EXPECT_EQ(view.model()->rowCount(), 3);
    EXPECT_EQ(view.model()->rowCount(indexOf(1)), 10);
}

TEST_F(ICnrCtlTest, RecordsCarryTheirIconAndDescription)
{
    add("record");
    const QIcon icon = indexOf(0).data(Qt::DecorationRole).value<QIcon>();
    EXPECT_FALSE(icon.isNull());
    container.setIconSize(QSize(25, 25));
    EXPECT_EQ(view.iconSize(), QSize(25, 25));
    // The second argument is the device pixel ratio: 25 logical pixels at a ratio of 2 give 50
    // real ones.
    EXPECT_EQ(icon.pixmap(QSize(25, 25), 2.0).size(), QSize(50, 50)) << "drawn for a high-density screen";
    EXPECT_EQ(indexOf(0).data(Qt::ToolTipRole).toString(), QStringLiteral("opened 0 times"));
    EXPECT_EQ(indexOf(0).data(Qt::AccessibleDescriptionRole).toString(), QStringLiteral("opened 0 times"));
    // The fixture does not set this property, so it comes from the container. With equal heights
    // the view need not measure each row.
    EXPECT_TRUE(view.uniformRowHeights());
}

TEST_F(ICnrCtlTest, TextsAreBytesShownAsUtf8)
{
    // The length is given because the text contains a zero byte, where a plain C string would end
    // after 6 bytes. The 8 bytes are three letters, two for the accented one, a blank, the zero
    // and the x.
    add(std::string_view("caf\xc3\xa9 \0x", 8));
    EXPECT_EQ(textsOf(container, Walk::children).front(), std::string("caf\xc3\xa9 \0x", 8));
    EXPECT_EQ(indexOf(0).data().toString(), QString::fromUtf8("caf\xc3\xa9 \0x", 8));
}

TEST_F(ICnrCtlTest, TheContainerDeletesItsRecords)
{
    int deleted = 0;
    {
        // The inner scope ends the container without deleteAllObjects(), so its destructor alone
        // must delete all three records. The part after it checks the explicit call.
        QTreeView otherView;
        ICnrCtl other(&otherView);
        auto *top = new TestRecord(other, "top", {}, &deleted);
        other.addObject(top);
        other.addObject(new TestRecord(other, "child", {}, &deleted), top);
        other.addObject(new TestRecord(other, "next", {}, &deleted));
    }
    EXPECT_EQ(deleted, 3);

    TestRecord *top = add("top");
    add("child", top);
    container.deleteAllObjects();
    EXPECT_EQ(deletions, 2);
    EXPECT_EQ(view.model()->rowCount(), 0);
    EXPECT_EQ(textsOf(container, Walk::descendants), Texts{});
}

// Records made in one block go into the tree as records added one by one do, at once in one
// insertion; records below them may come one by one or in blocks of their own. The container
// deletes every record once, a block's with its block, whether it empties itself or goes.
TEST_F(ICnrCtlTest, RecordsOfABlockJoinTheTreeAndGoWithIt)
{
    const auto block = [this](ICnrCtl &owner, std::initializer_list<const char *> texts) {
        // The block is made for exactly as many records as there are texts. Each gets the
        // container that will own it and the fixture's counter.
        auto records = std::make_unique<ICnrRecordBlock<TestRecord>>(texts.size());
        for (const char *text : texts)
            records->add(owner, text, TestRecord::Expansion{}, &deletions);
        return records;
    };
    TestRecord *top = add("top");
    add("first", top);
    auto files = block(container, {"b0", "b1", "b2"});
    // Fetched before the block is moved away, since files is empty afterwards. The record itself
    // stays at its address, so the pointer can serve as a parent later.
    auto *b1 = static_cast<TestRecord *>(files->at(1));
    QSignalSpy insertions(view.model(), &QAbstractItemModel::rowsInserted);
    container.addObjects(std::move(files), top);
    ASSERT_EQ(insertions.count(), 1);
    EXPECT_EQ(insertions.at(0).at(1).toInt(), 1);
    EXPECT_EQ(insertions.at(0).at(2).toInt(), 3);
    add("last", top);
    add("b1x", b1);
    // A record of a block takes children like any other: b1 now has b1x, added alone, followed by
    // n0 and n1 from a second block.
    container.addObjects(block(container, {"n0", "n1"}), b1);

    EXPECT_EQ(textsOf(container, Walk::descendants),
              (Texts{"top", "first", "b0", "b1", "b1x", "n0", "n1", "b2", "last"}));
    EXPECT_EQ(container.parentObject(b1), top);
    const QModelIndex b1Row = indexOf(2, indexOf(0));
    EXPECT_EQ(ICnrModel::recordAt(b1Row), b1);
    EXPECT_EQ(b1Row.data().toString(), QStringLiteral("b1"));
    EXPECT_EQ(view.model()->rowCount(b1Row), 3);
    container.deleteAllObjects();
    // Nine in all: top, first and last, the three of the first block, b1x, and the two of the
    // second block.
    EXPECT_EQ(deletions, 9);
    EXPECT_EQ(view.model()->rowCount(), 0);

    {
        QTreeView otherView;
        ICnrCtl other(&otherView);
        auto *otherTop = new TestRecord(other, "top", {}, &deletions);
        other.addObject(otherTop);
        other.addObjects(block(other, {"a", "b"}), otherTop);
    }
    // Three more than before, this time deleted by the end of the container: one record made alone
    // and two from a block.
    EXPECT_EQ(deletions, 12);
}

TEST_F(ICnrCtlTest, ADeepTreeGoesWithoutRecursion)
{
    // Each record is the only child of the one before, a chain of 100000 levels. A walk or a
    // deletion that called itself once per level could exhaust the stack here.
    container.disableRefresh();
    ICnrObj *parent = nullptr;
    for (int depth = 0; depth < 100000; ++depth)
        parent = add("d", parent);
    container.enableRefresh();
    EXPECT_EQ(textsOf(container, Walk::descendants).size(), 100000u);
    container.deleteAllObjects();
    EXPECT_EQ(deletions, 100000);
}

// The view shows the first levels of a tree deeper than it can lay out; the records below stay
// for the walks, and keypad * and the cursor keep to the levels shown.
TEST_F(ICnrCtlTest, TheViewShowsTheFirstLevelsOfADeepTreeAndKeepsTheRest)
{
    // Must be greater than ICnrModel::shownLevels, since the checks use records at and beyond that
    // limit.
    constexpr int depth = 30000;
    container.disableRefresh();
    std::vector<ICnrObj *> chain;
    for (int level = 0; level < depth; ++level)
        chain.push_back(add("d", chain.empty() ? nullptr : chain.back()));
    container.enableRefresh();
    makeCurrent(indexOf(0));
    QTest::keyClick(&view, Qt::Key_Asterisk);

    int levelsShown = 0;
    int levelsOpen = 0;
    // Goes down by the first child until the model has no row to give, which happens at the last
    // level shown. The counter doubles as the position in chain, so it is raised only after the
    // comparison.
    for (QModelIndex index = indexOf(0); index.isValid(); index = indexOf(0, index)) {
        EXPECT_EQ(ICnrModel::recordAt(index), chain[static_cast<std::size_t>(levelsShown)]);
        ++levelsShown;
        levelsOpen += view.isExpanded(index) ? 1 : 0;
    }
    EXPECT_EQ(levelsShown, ICnrModel::shownLevels);
    // The last level shown has no rows below it in the view, so it need not be open.
    EXPECT_GE(levelsOpen, ICnrModel::shownLevels - 1) << "keypad * opens every branch shown";
    // Positions in chain start at 0, so shownLevels - 1 is the last record shown and shownLevels
    // the first one hidden.
    EXPECT_TRUE(container.isShown(chain[ICnrModel::shownLevels - 1]));
    EXPECT_FALSE(container.isShown(chain[ICnrModel::shownLevels]));
    // The deepest record has no row, so the cursor goes to its nearest ancestor that has one.
    container.setCursor(chain.back());
    EXPECT_EQ(ICnrModel::recordAt(view.currentIndex()), chain[ICnrModel::shownLevels - 1]);
    // A branch the view does not show is not opened.
    auto *hidden = static_cast<TestRecord *>(chain[ICnrModel::shownLevels + 1]);
    container.expand(hidden);
    // Both forms of expand() are tried, for one record and for a list, and neither may run the
    // callback of a hidden record.
    container.expand(std::vector<ICnrObj *>{hidden});
    EXPECT_EQ(hidden->expansions, 0);
    EXPECT_EQ(textsOf(container, Walk::descendants).size(), static_cast<std::size_t>(depth));
}

TEST_F(ICnrCtlTest, ShowsAndHides)
{
    // SetUp() has already shown the view, so hiding comes first and show() then has something to
    // undo.
    container.hide();
    EXPECT_FALSE(container.isVisible());
    container.show();
    EXPECT_TRUE(container.isVisible());
}

} // namespace
