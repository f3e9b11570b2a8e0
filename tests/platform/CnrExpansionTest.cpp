/*
 * Opens lists of branches with CnrExpansion in repeated steps and compares the outcome with what
 * the tree view should then show. Each case builds a fresh tree, opens some branches, lays out and
 * scrolls the view, turns refresh off, adds records, steps the expansion to its end and turns
 * refresh on again. The checks then read the view, the model and the counters in the records, and
 * the tree is deleted before the next case.
 */
#include "platform/CnrExpansion.h"

#include "platform/ICnrModel.h"
#include "tests/platform/TestRecord.h"
#include "tests/support/ProgramStateGuard.h"
#include "tests/support/TestApplication.h"

#include <QScrollBar>
#include <QTreeView>

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

namespace {

using Texts = std::vector<std::string>;

// A tree of four top-level folders, each with three folders of two folders of three files.
class CnrExpansionTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // A small viewport holds fewer rows than a well opened tree has, so the scroll bar gets a
        // range to move in.
        view.resize(240, 160);
        view.show();
    }

    void build()
    {
        // Parents go in before their children, because add() looks the parent up in the map. The
        // result is 4 + 12 + 24 + 72 = 112 records.
        for (int t = 0; t < 4; ++t) {
            const std::string top = "t" + std::to_string(t);
            add(top, "");
            for (int d = 0; d < 3; ++d) {
                const std::string middle = top + "/d" + std::to_string(d);
                add(middle, top);
                for (int e = 0; e < 2; ++e) {
                    const std::string inner = middle + "/e" + std::to_string(e);
                    add(inner, middle);
                    for (int f = 0; f < 3; ++f)
                        add(inner + "/f" + std::to_string(f), inner);
                }
            }
        }
    }

    void add(const std::string &path, const std::string &parent)
    {
        auto *record = new TestRecord(container, path);
        // The container owns the record; the map keeps a plain pointer. An empty parent means the
        // top level, and at() throws for a parent not added yet.
        container.addObject(record, parent.empty() ? nullptr : records.at(parent));
        records[path] = record;
    }

    QModelIndex indexOf(const std::string &path) const
    {
        return static_cast<const ICnrModel *>(view.model())->indexOf(records.at(path));
    }

    // The rows the view has laid out, from the first one down.
    Texts rowsLaidOut() const
    {
        Texts rows;
        // indexBelow() follows the view's layout, not the model, so a row the view failed to lay
        // out is missing from the result.
        for (QModelIndex index = view.model()->index(0, 0); index.isValid(); index = view.indexBelow(index))
            rows.push_back(index.data().toString().toStdString());
        return rows;
    }

    // The rows the view must show: every row of the model below branches open.
    void addRowsOpen(const QModelIndex &parent, Texts &rows) const
    {
        for (int row = 0; row < view.model()->rowCount(parent); ++row) {
            const QModelIndex index = view.model()->index(row, 0, parent);
            rows.push_back(index.data().toString().toStdString());
            // Only the open state comes from the view. Going into a branch right after its own row
            // gives the order from top to bottom that rowsLaidOut() uses.
            if (view.isExpanded(index))
                addRowsOpen(index, rows);
        }
    }

    // First: the view needs the application.
    const ProgramStateGuard programState;
    QTreeView view;
    ICnrCtl container{&view};
    std::map<std::string, TestRecord *> records;
};

TEST_F(CnrExpansionTest, OpensTheBranchesInPartsAsOpeningEachWould)
{
    struct Case
    {
        const char *name;
        Texts openBefore;
        Texts toOpen;
        // Records added with refresh off, below these, before the branches open.
        Texts addedBelow;
        bool shown = true;
    };
    const std::vector<Case> cases{
        {"nothing open before", {}, {"t0", "t0/d1", "t0/d1/e0", "t2", "t2/d0", "t3", "t3/d2", "t3/d2/e1"}, {}},
        {"tops and branches open before",
         {"t0", "t0/d0", "t1", "t1/d2", "t1/d2/e0", "t3"},
         {"t0/d0", "t0/d1", "t0/d1/e1", "t1/d0", "t1/d0/e0", "t2", "t2/d1"},
         {}},
        {"records added below branches to open",
         {"t1", "t2"},
         {"t1/d1", "t1/d1/e1", "t2/d0"},
         {"t1/d1", "t1/d1/e1", "t2/d0"}},
        {"records added below a branch laid out", {"t1", "t3"}, {"t1/d1"}, {"t3", "t1/d1"}},
        {"a view not shown", {"t0"}, {"t0/d2", "t1", "t1/d1"}, {"t1"}, false},
    };
    for (const Case &c : cases) {
        build();
        for (const std::string &path : c.openBefore)
            view.expand(indexOf(path));
        view.doItemsLayout();
        // The bar limits the value to its range, and with few rows open that may be below 3, so
        // the position reached is read back for the later comparison.
        view.verticalScrollBar()->setValue(3);
        const int scrolledTo = view.verticalScrollBar()->value();
        if (!c.shown)
            view.hide();
        container.disableRefresh();
        for (const std::string &path : c.addedBelow)
            add(path + "/new", path);
        std::vector<ICnrObj *> toOpen;
        for (const std::string &path : c.toOpen)
            toOpen.push_back(records.at(path));
        // Collected in the order of the map, as the list of open branches is further down, so the
        // two compare without sorting. A path in both lists of a case, such as t0/d0, still counts
        // once.
        Texts expectedOpen;
        for (const auto &[path, record] : records) {
            const bool open = std::find(c.openBefore.begin(), c.openBefore.end(), path) != c.openBefore.end() ||
                              std::find(c.toOpen.begin(), c.toOpen.end(), path) != c.toOpen.end();
            if (open)
                expectedOpen.push_back(path);
        }

        CnrExpansion expansion(container, toOpen);
        int parts = 1;
        // step() gets no time to spend and is called until it returns true. The limit of 1000
        // turns an expansion that does not end into a failure instead of a hang.
        while (!expansion.step(std::chrono::milliseconds::zero()) && parts < 1000)
            ++parts;
        container.enableRefresh();
        ASSERT_LT(parts, 1000) << c.name;
        view.show();

        Texts open;
        for (const auto &[path, record] : records) {
            if (view.isExpanded(indexOf(path)))
                open.push_back(path);
        }
        EXPECT_EQ(open, expectedOpen) << c.name;
        Texts expectedRows;
        addRowsOpen({}, expectedRows);
        EXPECT_EQ(rowsLaidOut(), expectedRows) << c.name;
        // The expected rows come from the model, so a record lost there would be absent from both
        // lists above and go unnoticed. This looks for each added record by its path.
        for (const std::string &path : c.addedBelow) {
            EXPECT_NE(std::find(expectedRows.begin(), expectedRows.end(), path + "/new"), expectedRows.end())
                << c.name << ": " << path;
        }
        // Each branch heard of its opening once, those open before too.
        for (const auto &[path, record] : records) {
            const bool isOpen = std::find(open.begin(), open.end(), path) != open.end();
            EXPECT_EQ(record->expansions, isOpen ? 1 : 0) << c.name << ": " << path;
        }
        EXPECT_TRUE(view.updatesEnabled()) << c.name;
        if (c.shown) {
            EXPECT_EQ(view.verticalScrollBar()->value(), scrolledTo) << c.name;
        }
        container.deleteAllObjects();
        // The pointers dangle once the container has deleted the records. Without this, the "/new"
        // entries of one case would also remain for the next, as build() overwrites only its own
        // paths.
        records.clear();
    }
}

} // namespace
