#include "platform/IFrameWindow.h"

#include "platform/IResourceLibrary.h"
#include "tests/support/TestApplication.h"

#include <QPushButton>

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

// Template 100 of the built library serves as a window with push buttons 1, 2, 3, 101 and 104.
class RecordingWindow : public IFrameWindow
{
public:
    RecordingWindow() : IFrameWindow(100) {}

    std::vector<int> commands;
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
        return refuseClose;
    }
};

class IFrameWindowTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ensureTestApplication();
        ASSERT_TRUE(loadBuiltResourceLibrary());
    }
    void TearDown() override { IResourceLibrary::unload(); }
};

TEST_F(IFrameWindowTest, PushButtonsPostTheirIdentifiers)
{
    RecordingWindow window;
    for (int id : {104, 1, 101})
        window.control<QPushButton>(id)->click();
    EXPECT_EQ(window.commands, (std::vector<int>{104, 1, 101}));
}

TEST_F(IFrameWindowTest, MissingControlRaisesAResourceError)
{
    RecordingWindow window;
    EXPECT_THROW(window.control<QPushButton>(999), IResourceError);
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
    EXPECT_EQ(window.showModally(), 104);
    EXPECT_EQ(window.commands, (std::vector<int>{104, 1, 104}));
}

} // namespace
