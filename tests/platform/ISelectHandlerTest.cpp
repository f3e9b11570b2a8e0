/*
 * Checks that an ISelectHandler attached to an ICheckBox hears of clicks by mouse and by keyboard,
 * but not of marks set by the program, and of nothing after it has stopped.
 */
#include "platform/ISelectHandler.h"

#include "platform/ICheckBox.h"
#include "platform/IFrameWindow.h"
#include "tests/support/ProgramStateGuard.h"
#include "tests/support/TestApplication.h"

#include <QCheckBox>
#include <QTest>

#include <gtest/gtest.h>

#include <vector>

namespace {

class RecordingHandler : public ISelectHandler
{
public:
    std::vector<bool> marksSeen;

protected:
    void selected(ICheckBox &checkBox) override { marksSeen.push_back(checkBox.isSelected()); }
};

// Template 200 of the built library holds check box 202.
TEST(ISelectHandlerTest, UserClicksReachTheHandlerUntilItStops)
{
    const ProgramStateGuard programState;
    IFrameWindow window(200);
    window.show();
    ICheckBox checkBox(window, 202);
    RecordingHandler handler;
    handler.handleEventsFor(checkBox);
    QCheckBox *box = window.control<QCheckBox>(202);

    checkBox.select();
    EXPECT_EQ(handler.marksSeen, std::vector<bool>{}) << "a mark set by the program is no click";
    // Half the height in from the left puts the click near the start of the box, where the
    // indicator is, however wide the widget has become.
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(box->height() / 2, box->height() / 2));
    QTest::keyClick(box, Qt::Key_Space);
    // select() left the box marked, so the mouse click clears it and the space key marks it again.
    EXPECT_EQ(handler.marksSeen, (std::vector<bool>{false, true})) << "each click, after the mark changed";

    handler.stopHandlingEvents();
    QTest::keyClick(box, Qt::Key_Space);
    EXPECT_EQ(handler.marksSeen.size(), 2u);
}

} // namespace
