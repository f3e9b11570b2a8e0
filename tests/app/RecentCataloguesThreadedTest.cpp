/*
 * Follows the browser's Recent list through its life: catalogues are loaded, chosen again from the
 * menu, found missing and read back in a second main window. A load records the catalogue with the
 * archive named at that time, and choosing the entry brings both back. The list is held in the
 * global rememberedState, which the fixture empties before and after the test, while the
 * configuration folder is moved into a private one so that saving does not touch the user's own
 * file.
 */
#include "app/MainWindow.h"

#include "app/RememberedState.h"
#include "platform/system/PrivateFolder.h"
#include "tests/support/MessageBoxAnswerer.h"
#include "tests/support/ModalWindows.h"
#include "tests/support/ProgramStateGuard.h"
#include "tests/support/TestApplication.h"
#include "tests/support/TestFiles.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QPushButton>
#include <QStringList>
#include <QTest>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// The texts come as the actions hold them, so a & in a file name appears doubled here.
QStringList menuTexts(const MainWindow &window)
{
    QStringList texts;
    for (const QAction *action : window.browser.recentButton.widget()->menu()->actions())
        texts.append(action->text());
    return texts;
}

// Clicks the Recent button and, in the menu it pops up, the entry at `row`; then waits for the load.
void chooseRecent(MainWindow &window, int row)
{
    // This is set up before the click below, since the click may not return while the menu is
    // open. The function is tried again until the menu is visible.
    whenEventLoopRuns([row] {
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        if (menu == nullptr || !menu->isVisible())
            return false;
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(menu->actions().at(row)).center());
        return true;
    });
    QTest::mouseClick(window.browser.recentButton.widget(), Qt::LeftButton);
    pumpEventsUntil([&window] { return !window.browser.isLoading(); });
}

class RecentCataloguesTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(temporary.isValid());
        ::setenv("XDG_CONFIG_HOME", (folder / "config").c_str(), 1);
        // The list starts empty whatever the tests before in this process loaded.
        rememberedState = RememberedState{};
        // Both files hold the same listing, so the tests tell them apart by path and archive, not
        // by their rows.
        for (const fs::path &catalogue : {home, work})
            writeFile(catalogue, "-rw-r--r-- 1 user group 5 2024-01-01 12:00 notes.txt\n");
    }
    void TearDown() override
    {
        ::unsetenv("XDG_CONFIG_HOME");
        rememberedState = RememberedState{};
    }

    // Loads `catalogue` with the load button while the Archive field names `archive`.
    void loadWithButton(MainWindow &window, const fs::path &catalogue, const std::string &archive)
    {
        // The archive has to be set before the load, which stores it with the catalogue.
        window.setArchive(archive);
        // Stands in for the file dialog and answers at once with the path, which the function
        // keeps as its own copy.
        window.browser.fileChooser = [catalogue](QWidget *, const std::string &) {
            return std::optional<std::string>(catalogue.string());
        };
        QTest::mouseClick(window.browser.loadButton.widget(), Qt::LeftButton);
        pumpEventsUntil([&window] { return !window.browser.isLoading(); });
    }

    const ProgramStateGuard programState;
    const PrivateFolder temporary{"kobrant-recent"};
    const fs::path folder = temporary.folderPath();
    // A & in a name is shown as it is, not taken for a mnemonic.
    const fs::path home = folder / "home&co.dir";
    const fs::path work = folder / "work.dir";
};

TEST_F(RecentCataloguesTest, LoadsFillTheListAndAnEntryLoadsWithItsArchive)
{
    MainWindow window(100);
    useTheBrowser(window.browser, window.catalogueButton, [&] {
        EXPECT_FALSE(window.browser.recentButton.isEnabled()) << "nothing loaded yet";
        loadWithButton(window, home, "/srv/home.tar");
        loadWithButton(window, work, "/dev/nst1");
        // The latest load stands first. The && is how Qt writes a plain & in a menu text; the tool
        // tip below has the path with a single one.
        EXPECT_EQ(menuTexts(window), (QStringList{QStringLiteral("work.dir — /dev/nst1"),
                                                  QStringLiteral("home&&co.dir — /srv/home.tar")}));
        EXPECT_EQ(window.browser.recentButton.widget()->menu()->actions().at(1)->toolTip(),
                  QString::fromLocal8Bit(home.string()) + QStringLiteral(" — /srv/home.tar"));
        ASSERT_TRUE(window.browser.recentButton.isEnabled());

        // Row 1 is home, as work was loaded after it. Choosing it moves it to the front, so the
        // order turns from work, home to home, work.
        chooseRecent(window, 1);
        EXPECT_EQ(window.browser.shownCatalogue(), home.string());
        EXPECT_EQ(window.archiveField.bytes(), "/srv/home.tar");
        EXPECT_EQ(rememberedState.recentCatalogues,
                  (std::vector<RecentCatalogue>{{home.string(), "/srv/home.tar"}, {work.string(), "/dev/nst1"}}))
            << "the entry chosen comes first";
    });

    // A catalogue gone since is reported as any file that cannot be opened, and leaves the list.
    fs::remove(work);
    MessageBoxAnswerer answerer;
    // Row 1 is now work, whose file has just been removed.
    useTheBrowser(window.browser, window.catalogueButton, [&] { chooseRecent(window, 1); });
    ASSERT_EQ(answerer.boxes.size(), 1U);
    EXPECT_EQ(answerer.boxes[0].icon, QMessageBox::Critical);
    EXPECT_EQ(window.browser.shownCatalogue(), home.string()) << "the tree before stays";
    // The entry's own archive was /dev/nst1; a load that fails must not leave it in the field.
    EXPECT_EQ(window.archiveField.bytes(), "/srv/home.tar");
    const std::vector<RecentCatalogue> left{{home.string(), "/srv/home.tar"}};
    EXPECT_EQ(rememberedState.recentCatalogues, left);
    EXPECT_EQ(menuTexts(window), QStringList{QStringLiteral("home&&co.dir — /srv/home.tar")});

    // The next run finds the list in kobrant.conf.
    ASSERT_TRUE(saveRememberedState());
    // Emptied first, so that what the next window shows can only come from the file.
    rememberedState = RememberedState{};
    loadRememberedState();
    // The window takes the list over when it is built, so the state must be loaded before.
    const MainWindow next(100);
    EXPECT_EQ(next.browser.recentCatalogues(), left);
    EXPECT_TRUE(next.browser.recentButton.isEnabled());
}

} // namespace
