#include "platform/ICnrCtl.h"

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
        for (int i = 0; i < 1000; ++i) {
            auto *top = new TestRecord(container, "top");
            container.addObject(top);
            container.addObject(new TestRecord(container, "child"), top);
        }
        container.enableRefresh();
        container.refresh();
    });
    EXPECT_EQ(resets.count(), 1);
    EXPECT_EQ(insertions.count(), 1);
    EXPECT_EQ(view.model()->rowCount(), 1000);
    EXPECT_EQ(view.model()->rowCount(view.model()->index(999, 0)), 1);
}

TEST_F(ICnrCtlThreadedTest, RecordsAddedFromAnotherThreadWithRefreshOnArriveOneByOne)
{
    std::vector<std::string> seen;
    runOffUiThread([this, &seen] {
        auto *top = new TestRecord(container, "top");
        container.addObject(top);
        container.addObject(new TestRecord(container, "child"), top);
        seen = textsOf(container, Walk::descendants);
        EXPECT_EQ(container.parentObject(textsOf(container, Walk::children).empty() ? nullptr : top), nullptr);
        top->setIcon(5);
    });
    EXPECT_EQ(seen, (std::vector<std::string>{"top", "child"}));
    EXPECT_EQ(view.model()->rowCount(), 1);
}

} // namespace
