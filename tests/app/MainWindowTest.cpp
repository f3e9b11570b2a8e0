/*
 * Drives the main window through simulated clicks and keys and checks what its widgets show. Start
 * values reach the window through program-wide state (settings, rememberedState and the TAPE
 * variable), so a test that needs its own values sets them before it constructs MainWindow.
 * Changes go back the other way when rememberState() writes into rememberedState. The choosers for
 * folder and archive are replaced with lambdas, so no dialog waits for a user. Title building and
 * centring are also checked as plain functions, with tables of cases.
 */
#include "app/MainWindow.h"

#include "app/RememberedState.h"
#include "jobs/Job.h"
#include "platform/IResourceLibrary.h"
#include "settings/Settings.h"
#include "tests/support/ProgramStateGuard.h"
#include "tests/support/TestApplication.h"

#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTreeView>

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

namespace {

// Lists x, y, width and height in the order WindowPlace takes them, so that a live window can be
// compared with a remembered place.
WindowPlace placeOf(const IFrameWindow &window)
{
    const QRect place = window.geometry();
    return {place.x(), place.y(), place.width(), place.height()};
}

// GoogleTest makes a new fixture for each test. The guard is therefore constructed before the test
// body runs and destroyed after the body's own window is gone.
class MainWindowTest : public testing::Test
{
protected:
    const ProgramStateGuard programState;
};

TEST_F(MainWindowTest, OpensFromTheDefaultSettings)
{
    MainWindow window(100);
    EXPECT_TRUE(window.widget()->isVisible());
    EXPECT_EQ(window.widget()->windowTitle(), QStringLiteral("Kobrant"));
    EXPECT_FALSE(window.startButton.isEnabled());
    // Text 411 goes with the default compare setting; a later test sets compare to 2 and expects
    // 412.
    EXPECT_EQ(window.startButton.text(), IResourceLibrary::loadString(411));
    EXPECT_FALSE(window.stopButton.isEnabled());
    EXPECT_TRUE(window.catalogueButton.isEnabled());
    EXPECT_TRUE(window.optionsButton.isEnabled());
    EXPECT_FALSE(window.helpButton.isEnabled()) << "there is no help library";
    EXPECT_TRUE(window.directoryField.isEnabled());
    EXPECT_EQ(window.directoryField.text(), QStringLiteral("/"));
    EXPECT_EQ(window.outputList().count(), 0);
    EXPECT_EQ(window.markedText.text(), QString()) << "nothing is marked";
}

TEST_F(MainWindowTest, HasAWindowListEntryWhileItLives)
{
    // Declared outside the inner block so that the handle outlives the window and can be looked up
    // once more after the destructor has run. An entry that is gone gives an empty title.
    SwitchHandle handle = noSwitchEntry;
    {
        MainWindow window(100);
        handle = window.switchHandle;
        EXPECT_EQ(windowListTitle(handle), "Kobrant");
    }
    EXPECT_EQ(windowListTitle(handle), "");
}

TEST_F(MainWindowTest, CompareAndDirectoryComeFromTheSettings)
{
    // Both values must be in place before the window is constructed, since the checks follow with
    // no call that would refresh it.
    settings.compare = 2;
    settings.workingDirectory = "/srv/restore here";
    MainWindow window(100);
    EXPECT_EQ(window.startButton.text(), IResourceLibrary::loadString(412));
    EXPECT_EQ(window.directoryField.text(), QStringLiteral("/srv/restore here"));
}

TEST_F(MainWindowTest, IsCentredOnTheDesktop)
{
    MainWindow window(100);
    const QRect desktop = QGuiApplication::primaryScreen()->availableGeometry();
    // The expected point is worked out from the size the window really has, so the test doesn't
    // depend on the template's dimensions. The arithmetic itself is checked with fixed numbers in
    // the CentredPosition test.
    EXPECT_EQ(window.geometry().topLeft(), centredPosition(window.geometry().size(), desktop));
}

TEST_F(MainWindowTest, BrowsePutsTheChosenFolderInTheField)
{
    MainWindow window(100);
    QString startedFrom;
    QString answer = QStringLiteral("/srv/restore");
    // Captures by reference, so changing answer later changes what the next click gets without
    // installing the chooser again.
    window.folderChooser = [&](QWidget *owner, const QString &start) {
        EXPECT_EQ(owner, window.widget());
        startedFrom = start;
        return answer;
    };
    QTest::mouseClick(window.browseButton.widget(), Qt::LeftButton);
    EXPECT_EQ(startedFrom, QStringLiteral("/")) << "from the folder the field shows";
    EXPECT_EQ(window.directoryField.text(), QStringLiteral("/srv/restore"));

    // An empty string is how the folder chooser reports Cancel.
    answer.clear();
    QTest::mouseClick(window.browseButton.widget(), Qt::LeftButton);
    EXPECT_EQ(startedFrom, QStringLiteral("/srv/restore"));
    EXPECT_EQ(window.directoryField.text(), QStringLiteral("/srv/restore")) << "Cancel keeps the field";
}

TEST_F(MainWindowTest, BrowseIsDisabledDuringAJobAsTheFieldIs)
{
    MainWindow window(100);
    EXPECT_TRUE(window.browseButton.isEnabled());
    // Idle comes last to show that the controls are enabled again after a job, and it leaves
    // jobPhase idle when the loop ends.
    for (const JobPhase phase : {JobPhase::preparing, JobPhase::running, JobPhase::idle}) {
        jobPhase = phase;
        // Assigning jobPhase is followed by this explicit call, which brings the controls into
        // line with it.
        window.showJobPhase();
        EXPECT_EQ(window.browseButton.isEnabled(), phase == JobPhase::idle);
        EXPECT_EQ(window.browseButton.isEnabled(), window.directoryField.isEnabled());
        EXPECT_EQ(window.archiveField.isEnabled(), phase == JobPhase::idle);
        EXPECT_EQ(window.archiveBrowseButton.isEnabled(), phase == JobPhase::idle);
    }
}

// The archive field starts with what the archiver would read without it.
TEST_F(MainWindowTest, TheArchiveFieldStartsWithTheTapeVariable)
{
    struct Case
    {
        const char *tape; // null: unset
        std::string shown;
    };
    // An empty TAPE counts as unset. The byte e9 followed by a space is not valid UTF-8, so the
    // last case shows that a path comes through the field byte for byte.
    const Case cases[] = {
        {nullptr, "/dev/nst0"}, {"", "/dev/nst0"}, {"/srv/caf\xe9 home.tar", "/srv/caf\xe9 home.tar"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.shown);
        if (c.tape != nullptr)
            ::setenv("TAPE", c.tape, 1);
        // Constructed while TAPE is still set; the variable is removed before the checks, so the
        // window has to have taken its value by then.
        MainWindow window(100);
        ::unsetenv("TAPE");
        EXPECT_EQ(window.archiveField.bytes(), c.shown);
        EXPECT_EQ(window.browser.archiveSource(), c.shown) << "what the browser lists with its tape button";
    }
}

TEST_F(MainWindowTest, TheArchiveIsChosenWithBrowseOrTyped)
{
    MainWindow window(100);
    std::string startedFrom;
    // Here Cancel is an empty optional, unlike the folder chooser's empty string.
    std::optional<std::string> answer = "/srv/backup/home.tar";
    window.archiveChooser = [&](QWidget *owner, const std::string &start) {
        EXPECT_EQ(owner, window.widget());
        startedFrom = start;
        return answer;
    };
    QTest::mouseClick(window.archiveBrowseButton.widget(), Qt::LeftButton);
    EXPECT_EQ(startedFrom, "/dev/nst0") << "from what the field shows";
    EXPECT_EQ(window.archiveField.bytes(), "/srv/backup/home.tar");

    answer.reset();
    QTest::mouseClick(window.archiveBrowseButton.widget(), Qt::LeftButton);
    EXPECT_EQ(startedFrom, "/srv/backup/home.tar");
    EXPECT_EQ(window.archiveField.bytes(), "/srv/backup/home.tar") << "Cancel keeps the field";

    QLineEdit *field = window.archiveField.widget();
    QTest::mouseClick(field, Qt::LeftButton);
    // Selects the whole path so that the typed text replaces it instead of being inserted into it.
    QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(field, QStringLiteral("/dev/st1"));
    EXPECT_EQ(window.archiveField.bytes(), "/dev/st1");
}

// The window opens where the last run left it, on the screen: a place off every screen comes back
// onto it; the browser's columns other than the name have their widths back, and what the window
// keeps of itself is what it shows.
TEST_F(MainWindowTest, OpensWithWhatTheLastRunRemembered)
{
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    struct Case
    {
        WindowPlace place;
        QRect expected;
    };
    // The second place starts 5000 pixels beyond the right edge. It is moved left just far enough
    // to fit: on a screen at x 0 that is 800 wide, 5800 becomes 800 - 500 = 300, with y and size
    // unchanged.
    const Case cases[] = {
        {{screen.x() + 10, screen.y() + 20, 500, 320}, QRect(screen.x() + 10, screen.y() + 20, 500, 320)},
        {{screen.x() + screen.width() + 5000, screen.y(), 500, 320},
         QRect(screen.x() + screen.width() - 500, screen.y(), 500, 320)},
    };
    for (const Case &c : cases) {
        // rememberState() overwrites this global further down, so every case starts from a fresh
        // one.
        rememberedState = RememberedState{};
        rememberedState.archive = "/srv/backup/home.tar";
        rememberedState.mainWindow = c.place;
        // The first width belongs to the name column. It is not compared with the header after
        // opening, only with what is remembered while the browser has not been shown.
        rememberedState.browserColumnWidths = {10, 150, 170};
        MainWindow window(100);
        EXPECT_EQ(window.geometry(), c.expected);
        EXPECT_EQ(window.archiveField.bytes(), "/srv/backup/home.tar") << "the remembered archive goes before TAPE";
        const QHeaderView *header = window.browser.container.widget()->header();
        ASSERT_EQ(header->count(), 3);
        EXPECT_EQ(header->sectionSize(1), 150);
        EXPECT_EQ(header->sectionSize(2), 170);

        window.setArchive("/dev/nst0");
        window.rememberState();
        EXPECT_EQ(rememberedState.archive, "") << "the archive TAPE names is not kept";
        EXPECT_EQ(rememberedState.mainWindow,
                  (WindowPlace{c.expected.x(), c.expected.y(), c.expected.width(), c.expected.height()}));
        EXPECT_EQ(rememberedState.browserColumnWidths, (std::vector<int>{10, 150, 170}))
            << "a browser never shown keeps what was remembered";
        EXPECT_EQ(rememberedState.browserWindow, std::nullopt);

        // Shown and closed with a click, the browser keeps its place and widths.
        whenEventLoopRuns([&window] {
            if (!window.browser.widget()->isVisible())
                return false;
            window.browser.widget()->resize(600, 400);
            window.browser.closeButton.widget()->click();
            return true;
        });
        QTest::mouseClick(window.catalogueButton.widget(), Qt::LeftButton);
        window.rememberState();
        EXPECT_EQ(rememberedState.browserWindow, placeOf(window.browser));
        // The expected widths are read from the header, as the remembered 10 no longer has to hold
        // for the name column once the browser has been shown.
        EXPECT_EQ(rememberedState.browserColumnWidths,
                  (std::vector<int>{header->sectionSize(0), header->sectionSize(1), header->sectionSize(2)}));
    }
    rememberedState = RememberedState{};
}

// Runs without the fixture, so it prepares the application and the resource library itself.
TEST(MainWindowTitle, NamesTheCatalogueAndItsArchive)
{
    ensureTestApplication();
    ASSERT_TRUE(loadBuiltResourceLibrary());
    struct Case
    {
        std::string catalogue;
        std::string archive;
        QString title;
    };
    // Without a catalogue the archive is left out of the title. Files are named by their last path
    // component, so /srv/backup/home.tar becomes home.tar, while the device /dev/nst0 keeps its
    // full path.
    const Case cases[] = {
        {"", "/dev/nst0", QStringLiteral("Kobrant")},
        {"/backup/home.dir", "", QStringLiteral("home.dir - Kobrant")},
        {"/backup/home.dir", "/srv/backup/home.tar", QStringLiteral("home.dir of home.tar - Kobrant")},
        {"/backup/home.dir", "/dev/nst0", QStringLiteral("home.dir of /dev/nst0 - Kobrant")},
    };
    for (const Case &c : cases)
        EXPECT_EQ(mainWindowTitle(c.catalogue, c.archive), c.title) << c.catalogue << " " << c.archive;
}

TEST_F(MainWindowTest, TheEmptyOutputListSaysWhatToDoFirst)
{
    MainWindow window(100);
    // The label is searched for inside the list view, which keeps the window's other labels from
    // being found.
    auto *placeholder = window.widget()->findChild<QListView *>()->findChild<QLabel *>();
    ASSERT_NE(placeholder, nullptr);
    EXPECT_EQ(placeholder->text(), QStringLiteral("Press Catalogue… to choose what to restore"));
    // Qt reports a child as visible only when its ancestors are shown too, so this relies on the
    // constructor having shown the window.
    EXPECT_TRUE(placeholder->isVisible());
    window.outputList().addAsLast(QStringLiteral("x docs/a.txt"));
    EXPECT_FALSE(placeholder->isVisible());
    window.outputList().removeAll();
    EXPECT_TRUE(placeholder->isVisible());
}

TEST_F(MainWindowTest, ClosingWithoutAJobClosesTheWindow)
{
    MainWindow window(100);
    window.close();
    // The widget can still be asked after close() because the window object owns the scope until
    // the test ends.
    EXPECT_FALSE(window.widget()->isVisible());
}

TEST_F(MainWindowTest, MissingTemplateRaisesAResourceError)
{
    EXPECT_THROW(MainWindow(999), IResourceError);
}

// Needs neither fixture nor application, since centredPosition works on plain sizes and
// rectangles.
TEST(CentredPosition, HalvesRoundTowardZero)
{
    struct Case
    {
        QSize window;
        QRect reference;
        QPoint expected;
    };
    // Each coordinate is the reference's origin plus half the difference in size. In the third
    // case x is 10 + (300 - 400) / 2 = -40 and y is 20 + (150 - 200) / 2 = -5. In the fourth, -101
    // / 2 gives -50, where rounding down would give -51. In the last, y is -50 + 21 / 2 = -40.
    const Case cases[] = {
        {{100, 50}, {0, 0, 300, 150}, {100, 50}},
        {{101, 51}, {0, 0, 300, 150}, {99, 49}},     // odd differences: 199/2, 99/2
        {{400, 200}, {10, 20, 300, 150}, {-40, -5}}, // larger than the reference
        {{401, 203}, {0, 0, 300, 150}, {-50, -26}},  // -101/2 and -53/2 round toward zero
        {{10, 10}, {-100, -50, 30, 31}, {-90, -40}}, // reference off the screen's origin
    };
    for (const Case &c : cases)
        EXPECT_EQ(centredPosition(c.window, c.reference), c.expected) << c.window.width() << "x" << c.window.height();
}

} // namespace
