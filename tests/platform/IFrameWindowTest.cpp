/*
 * Drives a frame window built from template 100 through its buttons, keys and close requests, and
 * records what reaches its overridable handlers. Button clicks and dispatched commands end in
 * handleCommand, close requests in closed, and the modal cases look at what showModally returns.
 * Since showModally returns only when its loop ends, these tests first hand a step to
 * whenEventLoopRuns, which is tried again until it returns true. The last test is apart from this
 * and checks the geometry of fittedInto.
 */
#include "platform/IFrameWindow.h"

#include "platform/IResourceLibrary.h"
#include "tests/support/ProgramStateGuard.h"
#include "tests/support/TestApplication.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

// Template 100 of the built library serves as a window with push buttons 1, 2, 3, 101 and 104.
class RecordingWindow : public IFrameWindow
{
public:
    explicit RecordingWindow(IFrameWindow *owner = nullptr) : IFrameWindow(100, owner) {}
    using IFrameWindow::dispatchCommand;

    std::vector<int> commands;
    // Commands listed here count as handled. Taking one out makes handleCommand return false for
    // it, which is what dismisses a modal window.
    std::vector<int> handledCommands{1, 2, 3, 101, 104};
    bool refuseClose = false;
    int closeRequests = 0;

protected:
    bool handleCommand(int commandId) override
    {
        commands.push_back(commandId);
        return std::ranges::find(handledCommands, commandId) != handledCommands.end();
    }
    bool closed() override
    {
        ++closeRequests;
        // True refuses the request and keeps the window open; the request is counted either way.
        return refuseClose;
    }
};

class IFrameWindowTest : public testing::Test
{
protected:
    const ProgramStateGuard programState;
};

TEST_F(IFrameWindowTest, PushButtonsPostTheirIdentifiers)
{
    RecordingWindow window;
    for (int id : {104, 1, 101})
        window.control<QPushButton>(id)->click();
    EXPECT_EQ(window.commands, (std::vector<int>{104, 1, 101}));
}

TEST_F(IFrameWindowTest, AWindowHandlesTheLow16BitsOfACommand)
{
    RecordingWindow window;
    // 0x10000 | 104 is 65640; without its upper bits it is 104 again, and that is what
    // handleCommand receives.
    window.dispatchCommand(0x10000 | 104);
    window.dispatchCommand(0x20000 | 101);
    EXPECT_EQ(window.commands, (std::vector<int>{104, 101}));
}

TEST_F(IFrameWindowTest, MissingControlRaisesAResourceError)
{
    RecordingWindow window;
    EXPECT_THROW(window.control<QPushButton>(999), IResourceError);
    // The identifier exists in the template here, but its control has another type than the one
    // asked for, which raises the same error as a missing one.
    EXPECT_THROW(window.control<QPushButton>(103), IResourceError) << "103 is an entry field";
}

TEST_F(IFrameWindowTest, CloseRequestCanBeRefused)
{
    RecordingWindow window;
    window.show();
    window.refuseClose = true;
    window.close();
    EXPECT_TRUE(window.widget()->isVisible());
    window.refuseClose = false;
    window.close();
    EXPECT_FALSE(window.widget()->isVisible());
    EXPECT_EQ(window.closeRequests, 2);
}

TEST_F(IFrameWindowTest, ShowModallyReturnsWhatDismissGave)
{
    RecordingWindow window;
    // Arranged before showModally, which blocks. Returning false while the window is still hidden
    // asks for another try in a later turn.
    whenEventLoopRuns([&window] {
        if (!window.widget()->isVisible())
            return false;
        EXPECT_TRUE(window.widget()->isModal());
        window.dismiss(7);
        return true;
    });
    EXPECT_EQ(window.showModally(), 7);
    EXPECT_FALSE(window.widget()->isVisible());
    EXPECT_FALSE(window.widget()->isModal());
}

TEST_F(IFrameWindowTest, ClosingAModalWindowEndsItsLoop)
{
    RecordingWindow window;
    whenEventLoopRuns([&window] {
        if (!window.widget()->isVisible())
            return false;
        window.close();
        return true;
    });
    // No dismiss gave a result here, so the modal loop ends with 0.
    EXPECT_EQ(window.showModally(), 0);
    EXPECT_EQ(window.closeRequests, 1);
}

TEST_F(IFrameWindowTest, ACommandNobodyHandledDismissesAModalWindowOnly)
{
    RecordingWindow window;
    window.handledCommands = {1};
    window.show();
    window.control<QPushButton>(104)->click();
    EXPECT_TRUE(window.widget()->isVisible()) << "a window that is not modal stays";
    window.widget()->hide();

    whenEventLoopRuns([&window] {
        if (!window.widget()->isVisible())
            return false;
        window.control<QPushButton>(1)->click();
        EXPECT_TRUE(window.widget()->isVisible()) << "a handled command keeps the modal window";
        window.control<QPushButton>(104)->click();
        return true;
    });
    // The unhandled command's own identifier becomes the result of the modal loop.
    EXPECT_EQ(window.showModally(), 104);
    // The first 104 comes from the window shown without a modal loop, the 1 and the second 104
    // from the modal one.
    EXPECT_EQ(window.commands, (std::vector<int>{104, 1, 104}));
}

// Template 100's default push button is 1, and 103 an entry field, which leaves Enter to its window.
TEST_F(IFrameWindowTest, EnterPressesTheDefaultButtonOfADialogOnly)
{
    RecordingWindow owner;
    RecordingWindow dialog(&owner);
    // Both windows get the same two keys, Return and the keypad's Enter, so the dialog records its
    // default button twice and the owner nothing.
    for (RecordingWindow *window : {&owner, &dialog}) {
        window->show();
        for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Enter})
            QTest::keyClick(window->control<QLineEdit>(103), key);
    }
    EXPECT_EQ(owner.commands, std::vector<int>{}) << "a window without an owner is no dialog";
    EXPECT_EQ(dialog.commands, (std::vector<int>{1, 1}));

    QTest::keyClick(dialog.control<QLineEdit>(103), Qt::Key_Return, Qt::ControlModifier);
    EXPECT_EQ(dialog.commands, (std::vector<int>{1, 1})) << "Ctrl+Enter is no plain Enter";
    dialog.control<QPushButton>(1)->setEnabled(false);
    QTest::keyClick(dialog.control<QLineEdit>(103), Qt::Key_Return);
    EXPECT_EQ(dialog.commands, (std::vector<int>{1, 1})) << "a disabled default button is not pressed";
}

} // namespace

TEST(FittedInto, AWindowKeepsInsideWhatTheScreenCanShow)
{
    // The screen covers x from 100 to 900 and y from 50 to 650. A window 300 wide at x 700 would
    // end at 1000, so it moves left to 600; 200 high at y 500 would end at 700, so it moves up to
    // 450.
    const QRect screen(100, 50, 800, 600);
    const struct
    {
        QRect window;
        QRect expected;
    } cases[] = {
        {{200, 100, 300, 200}, {200, 100, 300, 200}}, // inside: unchanged
        {{700, 500, 300, 200}, {600, 450, 300, 200}}, // beyond the right and lower edges
        {{0, 0, 300, 200}, {100, 50, 300, 200}},      // beyond the left and upper edges
        {{0, 0, 1000, 900}, {100, 50, 800, 600}},     // larger than the screen
        {{500, -20, 200, 700}, {500, 50, 200, 600}},  // taller only
    };
    for (const auto &c : cases)
        EXPECT_EQ(fittedInto(c.window, screen), c.expected)
            << c.window.x() << "," << c.window.y() << " " << c.window.width() << "x" << c.window.height();
}
