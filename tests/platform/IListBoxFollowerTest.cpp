/*
 * Checks that a list view stays at its newest line while lines are added, unless the user has
 * scrolled away from the bottom. The fixture shows a small view and fills it with a first batch;
 * the tests then scroll with keys, add another batch and compare the scroll bar or the last line's
 * place. Adding and key presses both end in settle, so that the checks see a finished layout.
 */
#include "platform/IListBox.h"

#include "tests/support/TestApplication.h"

#include <QListView>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// More lines than the view lays out in one batch, so that following holds while the layout of new
// lines is spread over several turns of the event loop.
constexpr int linesPerBatch = 50000;

class IListBoxFollowerTest : public testing::Test
{
protected:
    void SetUp() override
    {
        view.resize(300, 200);
        view.show();
        view.activateWindow();
        view.setFocus();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&view));
        addLines();
    }

    void addLines()
    {
        QStringList lines;
        for (int line = 0; line < linesPerBatch; ++line)
            lines += QStringLiteral("member %1").arg(added + line);
        // Keeps count of the lines in the list; newestLineShown takes the last row from it, here
        // 49999 after the first batch.
        added += linesPerBatch;
        list.addAsLast(lines);
        settle();
    }

    // Lets the view lay out what it was given.
    static void settle()
    {
        for (int turn = 0; turn < 20; ++turn)
            QTest::qWait(1);
    }

    void press(Qt::Key key)
    {
        QTest::keyClick(&view, key);
        settle();
    }

    bool newestLineShown() const
    {
        const QRect last = view.visualRect(view.model()->index(added - 1, 0));
        // The line has to lie wholly inside the visible area; a part of it is not enough.
        return view.viewport()->rect().contains(last);
    }

    // Declared first because Qt needs the application before a widget is constructed.
    QApplication &application = ensureTestApplication();
    QListView view;
    IListBox list{&view};
    int added = 0;
};

TEST_F(IListBoxFollowerTest, NewLinesKeepAViewAtItsBottomThere)
{
    ASSERT_TRUE(newestLineShown());
    addLines();
    EXPECT_TRUE(newestLineShown());
    EXPECT_EQ(view.verticalScrollBar()->value(), view.verticalScrollBar()->maximum());
}

TEST_F(IListBoxFollowerTest, AViewScrolledUpStaysWhereTheUserLeftIt)
{
    press(Qt::Key_PageUp);
    press(Qt::Key_PageUp);
    const int scrolledTo = view.verticalScrollBar()->value();
    ASSERT_LT(scrolledTo, view.verticalScrollBar()->maximum());

    addLines();

    EXPECT_EQ(view.verticalScrollBar()->value(), scrolledTo);
    EXPECT_FALSE(newestLineShown());
}

TEST_F(IListBoxFollowerTest, ScrollingBackToTheBottomFollowsAgain)
{
    press(Qt::Key_Home);
    addLines();
    ASSERT_FALSE(newestLineShown());

    press(Qt::Key_End);
    addLines();

    EXPECT_TRUE(newestLineShown());
}

TEST_F(IListBoxFollowerTest, AnEmptiedListFollowsItsNextLines)
{
    press(Qt::Key_Home);
    list.removeAll();
    settle();
    // Has to follow removeAll, or newestLineShown would ask for row 99999 of a list with 50000
    // lines.
    added = 0;
    addLines();
    EXPECT_TRUE(newestLineShown());
}

} // namespace
