#include "platform/IFrameWindow.h"
#include "platform/IHelpWindow.h"
#include "platform/IResourceLibrary.h"
#include "tests/support/ProgramStateGuard.h"
#include "tests/support/TestApplication.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

// The screen comes from KOBRANT_TEST_SCREEN, CONFIGFILE@SCALE, before the application starts.
[[maybe_unused]] const bool screenChosen = [] {
    const char *screen = std::getenv("KOBRANT_TEST_SCREEN");
    if (screen == nullptr)
        return false;
    const std::string described(screen);
    const std::size_t at = described.rfind('@');
    ::setenv("QT_QPA_PLATFORM", ("offscreen:configfile=" + described.substr(0, at)).c_str(), 1);
    ::setenv("QT_SCALE_FACTOR", described.substr(at + 1).c_str(), 1);
    return true;
}();

class PlainWindow : public IFrameWindow
{
public:
    explicit PlainWindow(int templateId, IFrameWindow *owner = nullptr) : IFrameWindow(templateId, owner) {}
};

std::string described(const QRect &rect)
{
    return std::to_string(rect.width()) + "x" + std::to_string(rect.height()) + " at " + std::to_string(rect.x()) +
           "," + std::to_string(rect.y());
}

// A window placed over `owner` is centred on it unless the screen's edge held it back.
bool centredOrHeldByAnEdge(const QRect &window, const QRect &owner, const QRect &screen)
{
    const QPoint offset = window.center() - owner.center();
    const bool heldSideways = window.left() == screen.left() || window.right() == screen.right();
    const bool heldUpright = window.top() == screen.top() || window.bottom() == screen.bottom();
    return (std::abs(offset.x()) <= 1 || heldSideways) && (std::abs(offset.y()) <= 1 || heldUpright);
}

class ScreenFitTest : public testing::Test
{
protected:
    const ProgramStateGuard programState;
};

// The window manager's decorations are not known before a window first shows, so the windows'
// own areas are what must lie on the screen; where it knows them, the help window keeps its
// decorations on the screen too.
TEST_F(ScreenFitTest, EveryWindowOpensWholeOnTheScreenAndOverItsOwner)
{
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    PlainWindow mainWindow(100);
    centreOnDesktop(mainWindow);
    mainWindow.show();
    EXPECT_TRUE(screen.contains(mainWindow.geometry())) << "main window " << described(mainWindow.geometry());

    for (const int templateId : {200, 300}) {
        PlainWindow dialog(templateId, &mainWindow);
        centreOver(dialog, mainWindow.geometry());
        dialog.show();
        const QRect placed = dialog.geometry();
        EXPECT_TRUE(screen.contains(placed)) << "template " << templateId << ": " << described(placed);
        EXPECT_TRUE(centredOrHeldByAnEdge(placed, mainWindow.geometry(), screen))
            << "template " << templateId << ": " << described(placed);
        dialog.dismiss(0);
    }

    IHelpWindow help(1000, mainWindow);
    ASSERT_TRUE(help.addLibraries(QStringLiteral(KOBRANT_PROGRAM_DIR "/Kobrant.hlp")));
    help.showWindowHelp(100);
    const QRect helpPlaced = help.widget()->geometry();
    EXPECT_TRUE(screen.contains(help.widget()->frameGeometry())) << "help " << described(helpPlaced);
    EXPECT_TRUE(centredOrHeldByAnEdge(helpPlaced, mainWindow.geometry(), screen)) << "help " << described(helpPlaced);
}

} // namespace
