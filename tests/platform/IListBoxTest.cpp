/*
 * Drives IListBox through the QListView it wraps: lines go in by the list's own calls, and the
 * results are read back from the list, from the view's model and from what the view lays out, so
 * these must agree. Most tests share a fixture that owns one view and one list; the keyboard test
 * builds a window of its own because focus has to move between two widgets. Rows are laid out in
 * batches between events, so tests that depend on positions run the event loop before they look.
 */
#include "platform/IListBox.h"

#include "tests/support/TestApplication.h"

#include <QColor>
#include <QFont>
#include <QLineEdit>
#include <QListView>
#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

// The row ranges that the model announced as inserted.
class InsertedRows
{
public:
    // The receiver is the context object of the connection, so the connection ends with this
    // recorder even though the model lives on. The lambda holds this; the QObject member also
    // keeps the recorder from being copied.
    explicit InsertedRows(QAbstractItemModel *model)
    {
        QObject::connect(model, &QAbstractItemModel::rowsInserted, &receiver,
                         [this](const QModelIndex &, int first, int last) { ranges.emplace_back(first, last); });
    }

    std::vector<std::pair<int, int>> ranges;

private:
    // Declared after ranges and therefore destroyed before it: the connection is gone while the
    // vector that the lambda writes to still exists.
    QObject receiver;
};

// The order of the members matters. A widget needs a QApplication, so that comes first, and the
// list is given a pointer to the view, so the view is made before the list and destroyed after it.
class IListBoxTest : public ::testing::Test
{
protected:
    QApplication &application = ensureTestApplication();
    const bool libraryLoaded = loadBuiltResourceLibrary();
    QListView view;
    IListBox list{&view};

    // A fatal assertion here keeps the test body from running. The load itself happens in a member
    // initialiser, where it can only be remembered, not asserted.
    void SetUp() override { ASSERT_TRUE(libraryLoaded); }
};

TEST_F(IListBoxTest, ABatchArrivesAsOneRangeOfRowsAfterTheLinesBefore)
{
    list.addAsLast(QStringLiteral("first"));
    // Connected after the first line is in, so the record holds the batch alone: three lines after
    // row 0 take rows 1 to 3, which is the single pair {1, 3}.
    InsertedRows inserted(view.model());

    list.addAsLast(QStringList{QStringLiteral("a"), QString(), QStringLiteral("c")});

    EXPECT_EQ(inserted.ranges, (std::vector<std::pair<int, int>>{{1, 3}}));
    EXPECT_EQ(list.count(), 4);
    EXPECT_EQ(list.itemText(0), QStringLiteral("first"));
    EXPECT_EQ(list.itemText(1), QStringLiteral("a"));
    // A null string in the batch takes up a row like any other line. QString compares null and
    // empty as equal, so either is accepted here.
    EXPECT_EQ(list.itemText(2), QString());
    EXPECT_EQ(list.itemText(3), QStringLiteral("c"));
    EXPECT_EQ(view.model()->index(3, 0).data().toString(), QStringLiteral("c"));
}

TEST_F(IListBoxTest, AnEmptyBatchAnnouncesNothing)
{
    InsertedRows inserted(view.model());
    // An inserted range includes both its ends, so Qt has no way to announce a range of no rows;
    // the batch has to be dropped before the model signals anything.
    list.addAsLast(QStringList{});
    EXPECT_TRUE(inserted.ranges.empty());
    EXPECT_EQ(list.count(), 0);
}

TEST_F(IListBoxTest, RemoveAllEmptiesTheList)
{
    list.addAsLast(QStringList{QStringLiteral("a"), QStringLiteral("b")});
    list.removeAll();
    EXPECT_EQ(list.count(), 0);
    EXPECT_EQ(view.model()->rowCount(), 0);
    // Adding again after the clearing shows that numbering restarts at row 0 and that the old
    // lines do not come back.
    list.addAsLast(QStringLiteral("again"));
    EXPECT_EQ(list.itemText(0), QStringLiteral("again"));
}

TEST_F(IListBoxTest, ItemsOutsideTheListHaveNoText)
{
    list.addAsLast(QStringLiteral("only"));
    EXPECT_EQ(list.itemText(-1), QString());
    EXPECT_EQ(list.itemText(1), QString());
    QAbstractItemModel *model = view.model();
    EXPECT_TRUE(model->index(0, 0).isValid());
    EXPECT_FALSE(model->index(1, 0).isValid());
    EXPECT_FALSE(model->index(-1, 0).isValid());
    EXPECT_FALSE(model->index(0, 1).isValid());
    // The model is a flat list: row 0, column 0 is valid at the top level, but the same position
    // below a row is not, because rows have no children.
    EXPECT_FALSE(model->index(0, 0, model->index(0, 0)).isValid());
}

// Made lines cost no text until a row asks for it; a row shows the start and the end of a line
// too long to lay out, while the list's text of it stays whole.
TEST_F(IListBoxTest, MadeLinesAreMadeForTheRowsAskedForAndALongOneShowsItsEnds)
{
    // This makes 3000 + 6 + 3000 + 3 = 6009 characters, with a middle and an end that can be told
    // from the filling.
    const std::string longLine = std::string(3000, 'a') + "middle" + std::string(3000, 'b') + "end";
    std::vector<std::size_t> made;
    // The function records each index it is asked for, which is how the test sees when a line is
    // made and which one.
    list.addMadeLines(2, [&](std::size_t index) {
        made.push_back(index);
        return index == 0 ? std::string("short") : longLine;
    });
    EXPECT_EQ(list.count(), 2);
    EXPECT_EQ(made, std::vector<std::size_t>{}) << "adding them made none";
    const QString shown = view.model()->index(1, 0).data().toString();
    EXPECT_EQ(made, std::vector<std::size_t>{1});
    // The row's text is cut from 6009 characters to 2000: 500 from the start and the ellipsis make
    // 501, which leaves 1499 for what follows. The list's own text, checked below, keeps the full
    // length.
    EXPECT_EQ(shown.size(), 2000);
    EXPECT_TRUE(shown.startsWith(QString(500, QLatin1Char('a')) + QChar(0x2026))) << shown.left(510).toStdString();
    EXPECT_TRUE(shown.endsWith(QStringLiteral("bbbend")));
    EXPECT_EQ(list.itemText(1), QString::fromStdString(longLine));
    EXPECT_EQ(view.model()->index(0, 0).data().toString(), QStringLiteral("short"));
}

TEST_F(IListBoxTest, TheViewLaysOutRowsOfOneSize)
{
    // Neither the test nor the fixture sets these on the view, so they come from making the
    // IListBox. With uniform sizes QListView can take one row's size for the others instead of
    // measuring each line.
    EXPECT_TRUE(view.uniformItemSizes());
    EXPECT_FALSE(view.accessibleName().isEmpty());
}

// The layout runs a batch of rows at a time between events: once the events have run, the last
// of many lines added in two batches can be scrolled to.
TEST_F(IListBoxTest, TheLastOfManyLinesCanBeScrolledToOnceTheLayoutHasRun)
{
    view.resize(300, 200);
    view.show();
    TextLines lines;
    for (int line = 0; line < 100000; ++line)
        lines.add("line " + std::to_string(line));
    // The first batch fills rows 0 to 99999, so the single line added next is row 100000.
    list.addAsLast(std::move(lines));
    list.addAsLast(QStringLiteral("the last line"));

    // The scroll is repeated on each check because the bottom moves as further rows are laid out;
    // one early scroll would stop at the end of the rows known then. The point probed is 5 pixels
    // in from the left and bottom edges of the viewport.
    pumpEventsUntil([this] {
        view.scrollToBottom();
        const QModelIndex bottom = view.indexAt(QPoint(5, view.viewport()->height() - 5));
        return bottom.isValid() && bottom.row() == list.count() - 1;
    });
    EXPECT_EQ(view.indexAt(QPoint(5, view.viewport()->height() - 5)).data().toString(),
              QStringLiteral("the last line"));
}

TEST_F(IListBoxTest, MarkedLinesStandOutAndSayWhy)
{
    list.addAsLast(
        QStringList{QStringLiteral("plain"), QStringLiteral("warn"), QStringLiteral("fail"), QStringLiteral("aside")});
    // The marker is set after the lines were added, so it has to take effect on lines already in
    // the list. A default LineMark means that the line is not marked.
    list.setLineMarker([](std::string_view line) {
        if (line == "aside")
            return LineMark{LineMark::Level::aside, QStringLiteral("Progress")};
        if (line == "warn")
            return LineMark{LineMark::Level::warning, QStringLiteral("Warning")};
        if (line == "fail")
            return LineMark{LineMark::Level::error, QStringLiteral("Error")};
        return LineMark{};
    });
    const auto data = [this](int row, Qt::ItemDataRole role) { return view.model()->index(row, 0).data(role); };

    // An invalid QVariant leaves the view to its own colour and font, so unmarked lines look like
    // those of a plain list.
    for (const Qt::ItemDataRole role : {Qt::ForegroundRole, Qt::FontRole, Qt::AccessibleDescriptionRole})
        EXPECT_FALSE(data(0, role).isValid()) << role;
    // The tip holds the whole line, which the view may shorten.
    EXPECT_EQ(data(0, Qt::ToolTipRole).toString(), QStringLiteral("plain"));
    EXPECT_EQ(data(1, Qt::ToolTipRole).toString(), QStringLiteral("Warning: warn"));
    // A warning differs by colour alone; bold is kept for errors.
    EXPECT_FALSE(data(1, Qt::FontRole).isValid());
    EXPECT_EQ(data(2, Qt::ToolTipRole).toString(), QStringLiteral("Error: fail"));
    EXPECT_EQ(data(2, Qt::AccessibleDescriptionRole).toString(), QStringLiteral("Error"));
    EXPECT_TRUE(data(2, Qt::FontRole).value<QFont>().bold());
    const QColor warning = data(1, Qt::ForegroundRole).value<QColor>();
    const QColor error = data(2, Qt::ForegroundRole).value<QColor>();
    EXPECT_TRUE(warning.isValid());
    EXPECT_TRUE(error.isValid());
    // The colours are compared with each other and with the palette rather than with fixed values,
    // so a change of shade does not break the test.
    EXPECT_NE(warning, error);
    EXPECT_NE(error, view.palette().color(QPalette::Text));
    EXPECT_EQ(data(2, Qt::DisplayRole).toString(), QStringLiteral("fail"));
    // An aside is greyed, neither bold nor in a colour of its own.
    EXPECT_EQ(data(3, Qt::ForegroundRole).value<QColor>(), view.palette().color(QPalette::PlaceholderText));
    EXPECT_FALSE(data(3, Qt::FontRole).isValid());
    EXPECT_EQ(data(3, Qt::ToolTipRole).toString(), QStringLiteral("Progress: aside"));
}

// Tab into the list: the cursor is on a selected row that shows, and Down goes to the row below it,
// with the list at its top or scrolled down to its end.
TEST(IListBoxKeyboard, TabbingIntoTheListPutsTheCursorOnASelectedRowThatShows)
{
    ensureTestApplication();
    for (const bool scrolled : {false, true}) {
        // Window, view and list are made anew for both passes, so no current row or selection is
        // carried from the first into the second.
        QWidget window;
        // Qt's tab order follows the order in which the widgets are made, so the line edit has to
        // come before the view for Tab to lead from one to the other.
        auto *before = new QLineEdit(&window);
        auto *view = new QListView(&window);
        auto *layout = new QVBoxLayout(&window);
        layout->addWidget(before);
        layout->addWidget(view);
        IListBox list(view);
        QStringList lines;
        for (int line = 0; line < 200; ++line)
            lines.append(QStringLiteral("line %1").arg(line));
        list.addAsLast(lines);
        window.resize(300, 200);
        window.show();
        window.activateWindow();
        // Only an active window has a focus widget, so the focus checks below depend on this wait.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        // The rows are laid out in batches, over turns of the event loop; the list follows its end.
        ASSERT_TRUE(QTest::qWaitFor([view] { return view->verticalScrollBar()->maximum() > 0; }));
        if (scrolled)
            view->scrollToBottom();
        else
            view->scrollToTop();
        before->setFocus();

        QTest::keyClick(before, Qt::Key_Tab);
        ASSERT_EQ(QApplication::focusWidget(), view) << scrolled;
        const QModelIndex current = view->currentIndex();
        ASSERT_TRUE(current.isValid()) << scrolled;
        // Intersecting is enough: a row cut off by the edge of the viewport counts as showing.
        EXPECT_TRUE(view->viewport()->rect().intersects(view->visualRect(current))) << scrolled;
        EXPECT_TRUE(view->selectionModel()->isSelected(current)) << scrolled;
        // At the top the cursor must be on row 0; scrolled to the end it must be on some other
        // row.
        EXPECT_EQ(current.row() == 0, !scrolled) << current.row();
        QTest::keyClick(view, Qt::Key_Down);
        EXPECT_EQ(view->currentIndex().row(), current.row() + 1) << scrolled;
    }
}

} // namespace
