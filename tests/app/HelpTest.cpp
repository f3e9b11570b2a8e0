/*
 * Checks when help is available and which page each window opens. Every test runs with a private
 * folder as the current directory, and the main window looks for Kobrant.hlp there while it is
 * being made, so the library must be in place before that. The outcome shows in the global
 * helpAvailable, in helpWindow, which is null without help, and in the Help button. Checks inside
 * a modal window are handed to whenEventLoopRuns before it opens, as the call that opens it
 * returns only after it has closed.
 */
#include "app/Help.h"
#include "app/MainWindow.h"

#include "jobs/OptionsDialog.h"

#include "platform/IResourceLibrary.h"
#include "platform/system/PrivateFolder.h"
#include "settings/Settings.h"
#include "tests/support/ProgramStateGuard.h"
#include "tests/support/TestApplication.h"
#include "tests/support/TestFiles.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTextBrowser>
#include <QTreeView>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <utility>

#include <sys/stat.h>

namespace fs = std::filesystem;

namespace {

// Just the last part of the page's address, so the tests do not depend on where the pages are
// kept.
std::string pageName(const IHelpWindow &help)
{
    return help.currentPage().fileName().toStdString();
}

// The main window made in a program folder of its own, which holds the help library or not.
class HelpTest : public testing::Test
{
protected:
    const ProgramStateGuard programState;
    // Read before SetUp changes it. TearDown goes back there before `temporary` is destroyed.
    const fs::path previousDirectory = fs::current_path();
    const PrivateFolder temporary{"kobrant-help"};
    const fs::path folder = temporary.folderPath();

    void SetUp() override { fs::current_path(folder); }
    void TearDown() override
    {
        fs::current_path(previousDirectory);
        // A global, which would otherwise carry this test's result into the next one.
        helpAvailable = 0;
    }
    void installHelp() const { fs::copy_file(KOBRANT_PROGRAM_DIR "/Kobrant.hlp", folder / "Kobrant.hlp"); }
};

TEST_F(HelpTest, WithTheLibraryTheHelpButtonOpensTheMainWindowsPage)
{
    installHelp();
    MainWindow window(100);
    EXPECT_EQ(helpAvailable, 1);
    ASSERT_NE(window.helpWindow, nullptr);
    EXPECT_TRUE(window.helpButton.isEnabled());
    EXPECT_EQ(window.helpWindow->widget()->windowTitle(), IResourceLibrary::loadString(403));
    // The help window is made along with the main window but stays hidden until help is asked for.
    EXPECT_FALSE(window.helpWindow->widget()->isVisible());

    QTest::mouseClick(window.helpButton.widget(), Qt::LeftButton);
    EXPECT_TRUE(window.helpWindow->widget()->isVisible());
    EXPECT_EQ(pageName(*window.helpWindow), "main.html");
    EXPECT_TRUE(window.widget()->isVisible()) << "the main window stays";
}

TEST_F(HelpTest, WithoutASoundLibraryOnlyTheHelpButtonIsDisabled)
{
    const std::string whole = readFile(KOBRANT_PROGRAM_DIR "/Kobrant.hlp");
    // Half of an empty file would be empty too, and the case of a library cut short would not be
    // tested.
    ASSERT_FALSE(whole.empty());
    // No file at all, a file with other contents, and a real library cut off in the middle.
    const std::optional<std::string> libraries[] = {std::nullopt, "<html>not a help library</html>",
                                                    whole.substr(0, whole.size() / 2)};
    for (const std::optional<std::string> &library : libraries) {
        fs::remove(folder / "Kobrant.hlp");
        if (library)
            writeFile(folder / "Kobrant.hlp", *library);
        // Set to the opposite of what is expected, so that a 0 afterwards must come from the
        // constructor.
        helpAvailable = 1;
        MainWindow window(100);
        const std::string what = library ? std::to_string(library->size()) + " bytes" : "no library";
        EXPECT_EQ(helpAvailable, 0) << what;
        EXPECT_EQ(window.helpWindow, nullptr) << what;
        EXPECT_FALSE(window.helpButton.isEnabled()) << what;
        EXPECT_TRUE(window.catalogueButton.isEnabled());
        EXPECT_TRUE(window.optionsButton.isEnabled());
        EXPECT_TRUE(window.directoryField.isEnabled());
        // Start is disabled because nothing is marked, not because help is missing.
        EXPECT_FALSE(window.startButton.isEnabled());
        QTest::keyClick(window.widget(), Qt::Key_F1);
        EXPECT_TRUE(window.widget()->isVisible());
    }
}

// Another kind of file of the library's name is not read: a FIFO without a writer held start-up.
TEST_F(HelpTest, AFifoAFolderOrADeviceInPlaceOfTheLibraryGivesNoHelp)
{
    const fs::path library = folder / "Kobrant.hlp";
    // Each function puts its kind at the same path, so they run one at a time in the loop.
    // /dev/zero has no end, so a reader that waited for one would never finish. ASSERT_EQ leaves
    // only the lambda, not the test.
    const std::pair<const char *, std::function<void()>> kinds[] = {
        {"FIFO", [&] { ASSERT_EQ(::mkfifo(library.c_str(), 0600), 0); }},
        {"folder", [&] { fs::create_directory(library); }},
        {"device", [&] { fs::create_symlink("/dev/zero", library); }},
    };
    for (const auto &[kind, make] : kinds) {
        // Clears away the kind from the round before, a folder included; in the first round there
        // is nothing to remove.
        fs::remove_all(library);
        make();
        helpAvailable = 1;
        MainWindow window(100);
        EXPECT_EQ(helpAvailable, 0) << kind;
        EXPECT_EQ(window.helpWindow, nullptr) << kind;
        EXPECT_FALSE(window.helpButton.isEnabled()) << kind;
    }
}

TEST_F(HelpTest, F1OpensThePageOfTheMainWindowAndOfTheBrowser)
{
    installHelp();
    MainWindow window(100);
    ASSERT_NE(window.helpWindow, nullptr);
    // A window becomes active some time after it is shown, and the key is sent only once it has.
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.widget()));
    QTest::keyClick(window.directoryField.widget(), Qt::Key_F1);
    EXPECT_EQ(pageName(*window.helpWindow), "main.html");
    EXPECT_EQ(window.helpWindow->browser()->documentTitle().toStdString(), "The main window");

    // Shows that the checks below really ran; without it, a function that never got that far would
    // pass unnoticed.
    bool checked = false;
    // Returning false asks for another try later, and true ends the tries.
    whenEventLoopRuns([&] {
        QWidget *browser = window.browser.widget();
        if (!browser->isVisible())
            return false;
        // Activation does not take effect at once, so it is requested here and looked at again in
        // a later try.
        if (!browser->isActiveWindow()) {
            window.browser.setFocus();
            return false;
        }
        QTest::keyClick(window.browser.container.widget(), Qt::Key_F1);
        EXPECT_EQ(pageName(*window.helpWindow), "browser.html");
        EXPECT_TRUE(window.helpWindow->widget()->isVisible());
        EXPECT_TRUE(browser->isVisible()) << "F1 leaves the browser open";
        checked = true;
        // Lets the click below return, as the browser is modal.
        window.browser.close();
        return true;
    });
    QTest::mouseClick(window.catalogueButton.widget(), Qt::LeftButton);
    EXPECT_TRUE(checked);
}

TEST_F(HelpTest, TheOptionsDialogsHelpButtonAndF1OpenItsPageAndKeepItOpen)
{
    installHelp();
    MainWindow window(100);
    ASSERT_NE(window.helpWindow, nullptr);
    OptionsDialog dialog(window);
    bool checked = false;
    whenEventLoopRuns([&] {
        if (!dialog.widget()->isVisible())
            return false;
        if (!dialog.widget()->isActiveWindow()) {
            dialog.setFocus();
            return false;
        }
        auto *help = dialog.control<QPushButton>(3);
        EXPECT_TRUE(help->isEnabled());
        QTest::mouseClick(help, Qt::LeftButton);
        EXPECT_EQ(pageName(*window.helpWindow), "options.html");
        EXPECT_TRUE(dialog.widget()->isVisible()) << "Help keeps the dialog open";
        // Moves the help window off the options page, so that the next check passes only if F1
        // brings the page back.
        window.helpWindow->showContents();
        dialog.setFocus();
        // Help may have taken the activation, so F1 waits until the dialog has it again.
        EXPECT_TRUE(QTest::qWaitFor([&dialog] { return dialog.widget()->isActiveWindow(); }));
        QTest::keyClick(dialog.widget(), Qt::Key_F1);
        EXPECT_EQ(pageName(*window.helpWindow), "options.html");
        EXPECT_TRUE(dialog.widget()->isVisible()) << "F1 keeps the dialog open";
        checked = true;
        // Ends showModally below, which would otherwise not return.
        dialog.close();
        return true;
    });
    dialog.showModally();
    EXPECT_TRUE(checked);
}

} // namespace
