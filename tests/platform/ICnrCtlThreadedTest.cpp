/*
 * Checks how records added to the container from another thread reach the tree model that the view
 * shows. The spies and the view belong to the test's own thread, while the records are created and
 * added inside runOffUiThread; the results are compared after it. One case holds the changes back
 * with refresh switched off, the other lets them through as they are made.
 */
#include "platform/ICnrCtl.h"
#include "platform/ICnrModel.h"
#include "platform/UiThread.h"

#include "tests/platform/TestRecord.h"
#include "tests/support/TestApplication.h"

#include <QSignalSpy>
#include <QTreeView>

#include <gtest/gtest.h>

namespace {

using Walk = ICnrCtl::ObjectCursor::Walk;

class ICnrCtlThreadedTest : public testing::Test
{
protected:
    static void SetUpTestSuite() { ensureTestApplication(); }

    QTreeView view;
    ICnrCtl container{&view};
};

TEST_F(ICnrCtlThreadedTest, RecordsAddedFromAnotherThreadWithRefreshOffArriveAtOnce)
{
    QSignalSpy insertions(view.model(), &QAbstractItemModel::rowsInserted);
    QSignalSpy resets(view.model(), &QAbstractItemModel::modelReset);
    runOffUiThread([this] {
        container.deleteAllObjects();
        container.disableRefresh();
        TestRecord *top = nullptr;
        for (int i = 0; i < 1000; ++i) {
            top = new TestRecord(container, "top");
            container.addObject(top);
            container.addObject(new TestRecord(container, "child"), top);
        }
        // A block below the last of them, which is still waiting for the tree itself.
        auto block = std::make_unique<ICnrRecordBlock<TestRecord>>(2);
        block->add(container, "first of block");
        block->add(container, "second of block");
        container.addObjects(std::move(block), top);
        container.enableRefresh();
        container.refresh();
    });
    // The 2,002 records (1,000 tops, a child for each and a block of two) arrive with a single
    // insertion signal.
    EXPECT_EQ(resets.count(), 1);
    EXPECT_EQ(insertions.count(), 1);
    EXPECT_EQ(view.model()->rowCount(), 1000);
    EXPECT_EQ(view.model()->rowCount(view.model()->index(998, 0)), 1);
    // Row 999 is the last `top`, so the block follows its own child, in the order of adding.
    EXPECT_EQ(textsOf(container, Walk::children, ICnrModel::recordAt(view.model()->index(999, 0))),
              (std::vector<std::string>{"child", "first of block", "second of block"}));
}

TEST_F(ICnrCtlThreadedTest, RecordsAddedFromAnotherThreadWithRefreshOnArriveOneByOne)
{
    QSignalSpy insertions(view.model(), &QAbstractItemModel::rowsInserted);
    // No row count is negative, so -1 left here would show that the reading on the UI thread did
    // not run.
    int rowsAfterFirstAdd = -1;
    ICnrObj *parentOfChild = nullptr;
    TestRecord *top = nullptr;
    runOffUiThread([&] {
        top = new TestRecord(container, "top");
        container.addObject(top);
        // Read straight from the model, before anything of the container's could link it.
        runOnUiThread([&] { rowsAfterFirstAdd = view.model()->rowCount(); });
        auto *child = new TestRecord(container, "child");
        container.addObject(child, top);
        parentOfChild = container.parentObject(child);
    });
    EXPECT_EQ(rowsAfterFirstAdd, 1);
    // One insertion for the record at the top and one for its child.
    EXPECT_EQ(insertions.count(), 2);
    EXPECT_EQ(parentOfChild, top);
    EXPECT_EQ(textsOf(container, Walk::descendants), (std::vector<std::string>{"top", "child"}));
}

} // namespace
