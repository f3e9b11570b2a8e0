/*
 * Brings a catalogue into the program by a path given at start and by a file dropped onto the
 * browser, and checks when Enter in the directory field starts a job. The fixture writes a small
 * listing, a test hands over its path, and the event loop is pumped until the browser has loaded
 * it. Only then are the tree, the window titles and the globals catalogueFileName and
 * rememberedState compared, because the load goes on after the call or the drop has returned.
 */
#include "app/MainWindow.h"

#include "app/RememberedState.h"
#include "browser/CatalogueFileDialog.h"
#include "catalogue/Catalogue.h"
#include "platform/system/PrivateFolder.h"
#include "settings/Settings.h"
#include "tests/support/MessageBoxAnswerer.h"
#include "tests/support/ProgramStateGuard.h"
#include "tests/support/TestApplication.h"
#include "tests/support/TestFiles.h"

#include <QApplication>
#include <QDropEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QTest>
#include <QTreeView>
#include <QUrl>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace {

namespace fs = std::filesystem;

// A main window whose Start only counts its presses.
struct CountingStarts : MainWindow
{
    using MainWindow::MainWindow;
    // Command 1 is counted and goes no further, so no job runs in the test. Other commands take
    // their usual way through the base class.
    bool handleCommand(int commandId) override
    {
        // Only the low 16 bits name the command: 0x10001 counts as 1 too.
        if ((commandId & 0xFFFF) != 1)
            return MainWindow::handleCommand(commandId);
        ++starts;
        return true;
    }
    int starts = 0;
};

// Sends the drag of `data` onto the browser's window and, when it is taken, the drop: whether
// the drag was taken.
bool dropOnto(CatalogueBrowser &browser, const QMimeData &data)
{
    // The two events come in the order a real drag has, and a refused enter gets no drop.
    // sendEvent delivers at once, so the answer can be read on the next line. The events only
    // point to the data, which the caller must keep until the function returns.
    QDragEnterEvent enter(QPoint(20, 20), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(browser.widget(), &enter);
    if (!enter.isAccepted())
        return false;
    QDropEvent drop(QPointF(20, 20), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(browser.widget(), &drop);
    return drop.isAccepted();
}

// The caller owns the result, as a drop event does not take its data over.
QMimeData *filesData(const QList<QUrl> &urls)
{
    auto *data = new QMimeData;
    data->setUrls(urls);
    return data;
}

class OpenFromOutsideTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // The title names the archive too: the default tape.
        ::unsetenv("TAPE");
        // The two paths make two rows at the top level, the folder docs and notes.txt, which is
        // the count of 2 the tests expect.
        writeFile(catalogue, "-rw-r--r-- 1 user group 5 2024-01-01 12:00 docs/a.txt\n"
                             "-rw-r--r-- 1 user group 5 2024-01-01 12:00 notes.txt\n");
    }
    // Every load puts its catalogue into the Recent list, which the next test must not find.
    void TearDown() override { rememberedState = RememberedState{}; }

    const ProgramStateGuard programState;
    // The members below are built from this one in the order they stand, so the order must stay.
    const PrivateFolder temporary{"kobrant-outside"};
    const fs::path folder = temporary.folderPath();
    const fs::path catalogue = folder / "home.dir";
};

TEST_F(OpenFromOutsideTest, ACatalogueNamedAtStartShowsInTheBrowser)
{
    MainWindow window(100);
    QTreeView &tree = *window.browser.container.widget();
    bool seen = false;
    // The browser is modal while it shows, so the checks run from inside the event loop. Returning
    // false means not yet, and the function is tried again. The last step closes the browser, and
    // `seen` ends the wait further down.
    whenEventLoopRuns([&] {
        if (!window.browser.widget()->isVisible() || window.browser.isLoading())
            return false;
        seen = true;
        EXPECT_TRUE(window.browser.widget()->isModal());
        EXPECT_EQ(tree.model()->rowCount(), 2);
        EXPECT_EQ(window.widget()->windowTitle(), QStringLiteral("home.dir of /dev/nst0 - Kobrant"));
        window.browser.close();
        return true;
    });
    window.openCatalogueAtStart(catalogue.string());
    EXPECT_EQ(window.widget()->windowTitle(), QStringLiteral("Kobrant")) << "nothing before the loop runs";
    pumpEventsUntil([&seen] { return seen; });
    EXPECT_EQ(catalogueFileName, catalogue.string()) << "what the job gives the archiver with -D";
    EXPECT_EQ(rememberedState.catalogueFolder, folder.string()) << "where the file dialog opens next";
}

TEST_F(OpenFromOutsideTest, ADroppedCatalogueFileLoads)
{
    MainWindow window(100);
    CatalogueBrowser &browser = window.browser;
    QTreeView &tree = *browser.container.widget();
    const QUrl file = QUrl::fromLocalFile(QString::fromStdString(catalogue.string()));

    struct Refused
    {
        const char *what;
        QList<QUrl> urls;
    };
    // None of these names exactly one local file, so each is turned down when the drag enters, no
    // load begins and the tree stays empty.
    const Refused refused[] = {
        {"two files", {file, file}},
        {"a remote file", {QUrl(QStringLiteral("https://example.org/home.dir"))}},
        {"no file", {}},
    };
    for (const Refused &r : refused) {
        const std::unique_ptr<QMimeData> data(filesData(r.urls));
        EXPECT_FALSE(dropOnto(browser, *data)) << r.what;
    }
    EXPECT_FALSE(browser.isLoading());
    EXPECT_EQ(tree.model()->rowCount(), 0);

    const std::unique_ptr<QMimeData> data(filesData({file}));
    EXPECT_TRUE(dropOnto(browser, *data));
    // Taking the drop only begins the load; the rows and titles are there once isLoading is false
    // again.
    pumpEventsUntil([&browser] { return !browser.isLoading(); });
    EXPECT_EQ(tree.model()->rowCount(), 2);
    EXPECT_EQ(catalogueFileName, catalogue.string());
    EXPECT_EQ(window.widget()->windowTitle(), QStringLiteral("home.dir of /dev/nst0 - Kobrant"));
    EXPECT_EQ(browser.widget()->windowTitle(), QString::fromStdString("Catalogue - " + catalogue.string()));

    // A file that cannot be opened is reported, and the catalogue shown stays the one named.
    const MessageBoxAnswerer answerer;
    const std::unique_ptr<QMimeData> missing(filesData({QUrl::fromLocalFile(QStringLiteral("/nonexistent/x.dir"))}));
    // The drop is taken because the URL is a single local file; that it cannot be opened shows
    // only during the load. The answerer has to exist by then, or the message box would wait for a
    // user.
    EXPECT_TRUE(dropOnto(browser, *missing));
    pumpEventsUntil([&browser] { return !browser.isLoading(); });
    EXPECT_EQ(window.widget()->windowTitle(), QStringLiteral("home.dir of /dev/nst0 - Kobrant"));
    EXPECT_EQ(catalogueFileName, catalogue.string());
    EXPECT_EQ(tree.model()->rowCount(), 2);
}

TEST_F(OpenFromOutsideTest, EnterInTheDirectoryFieldStartsOnlyWhenStartIsEnabled)
{
    CountingStarts window(100);
    QLineEdit &field = *window.directoryField.widget();
    QTest::keyClick(&field, Qt::Key_Return);
    EXPECT_EQ(window.starts, 0) << "nothing is marked";
    EXPECT_FALSE(window.startButton.widget()->isDefault());

    QTreeView &tree = *window.browser.container.widget();
    whenEventLoopRuns([&] {
        if (!window.browser.widget()->isVisible() || window.browser.isLoading())
            return false;
        // Return on the second row marks that entry, which is what lets Start become enabled after
        // the browser has closed.
        tree.setCurrentIndex(tree.model()->index(1, 0));
        QTest::keyClick(&tree, Qt::Key_Return);
        window.browser.close();
        return true;
    });
    window.openCatalogueAtStart(catalogue.string());
    // Start is the default button only while there is something to do, so Enter is pressed again
    // only after this wait.
    pumpEventsUntil([&window] { return window.startButton.isEnabled(); });
    EXPECT_TRUE(window.startButton.widget()->isDefault());
    QTest::keyClick(&field, Qt::Key_Return);
    EXPECT_EQ(window.starts, 1);
}

} // namespace
