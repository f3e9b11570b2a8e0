/*
 * Runs the whole start-up through runKobrant inside the test process, with a temporary folder as
 * the program directory. As that call returns only when the program ends, a test first queues a
 * callback with whenEventLoopRuns, or sets up a MessageBoxAnswerer, to deal with the window or box
 * that will show. What was seen is copied out and checked after the run, together with the exit
 * code and the files left behind. Two short tests of the program directory's path follow.
 */
#include "app/Startup.h"

#include "app/MainWindow.h"
#include "app/RememberedState.h"
#include "jobs/ListFile.h"
#include "platform/IMessageBox.h"
#include "platform/IResourceLibrary.h"
#include "platform/system/PrivateFolder.h"
#include "platform/system/ProgramDirectory.h"
#include "settings/Settings.h"
#include "settings/SettingsStore.h"
#include "tests/support/JobStandIns.h"
#include "tests/support/MessageBoxAnswerer.h"
#include "tests/support/ProgramStateGuard.h"
#include "tests/support/TestApplication.h"
#include "tests/support/TestFiles.h"

#include <QApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <sys/stat.h>

namespace fs = std::filesystem;

namespace {

// Holds copies, since the window and the list folder are gone when runKobrant returns. The
// permissions start as unknown, so a window that was never seen cannot pass for a folder with the
// right mode.
struct SeenMainWindow
{
    QString startCaption;
    QString directory;
    fs::path listFolder;
    fs::perms listFolderPermissions = fs::perms::unknown;
};

// Closes the main window once it shows, remembering its first state and the list file's name.
void closeMainWindow(SeenMainWindow &seen)
{
    // Queue this before runKobrant and keep `seen` alive until that returns, as the callback holds
    // a reference to it. The callback gives false while the window is not up yet and true once it
    // has closed it.
    whenEventLoopRuns([&seen] {
        for (QWidget *window : QApplication::topLevelWidgets()) {
            if (!window->isVisible() || window->windowTitle() != QStringLiteral("Kobrant"))
                continue;
            seen.startCaption = window->findChild<QPushButton *>(QStringLiteral("startButton"))->text();
            seen.directory = window->findChild<QLineEdit *>(QStringLiteral("directoryField"))->text();
            // The link under /proc/self/fd names the folder behind the open descriptor. It has to
            // be read before the window closes, because the descriptor is -1 after the run.
            seen.listFolder = fs::read_symlink("/proc/self/fd/" + std::to_string(listFolderDescriptor));
            seen.listFolderPermissions = fs::status(seen.listFolder).permissions();
            window->close();
            return true;
        }
        return false;
    });
}

class StartupTest : public testing::Test
{
protected:
    // Start-up loads the library itself: each test begins without one.
    const ProgramStateGuard programState;
    const PrivateFolder temporary{"kobrant-startup"};
    const fs::path folder = temporary.folderPath();
    // Taken while the fixture is built, before SetUp moves into the temporary folder.
    const fs::path previousDirectory = fs::current_path();

    void SetUp() override
    {
        IResourceLibrary::unload();
        ASSERT_TRUE(temporary.isValid());
        enterProgramDirectory(folder.string() + "/");
        // What a run remembers goes into a configuration folder of this test's own.
        const char *previous = std::getenv("XDG_CONFIG_HOME");
        // Copied into a string because a later setenv may invalidate the pointer from getenv.
        // Unset is kept apart from empty, so that TearDown can unset the variable again.
        previousConfigHome = previous != nullptr ? std::optional<std::string>(previous) : std::nullopt;
        ::setenv("XDG_CONFIG_HOME", (folder / "config").c_str(), 1);
    }
    void TearDown() override
    {
        if (previousConfigHome)
            ::setenv("XDG_CONFIG_HOME", previousConfigHome->c_str(), 1);
        else
            ::unsetenv("XDG_CONFIG_HOME");
        // This state is global: without the reset, what one test's run remembered would reach the
        // next test.
        rememberedState = RememberedState{};
        // Leaves the temporary folder before its PrivateFolder member is destroyed, which happens
        // after TearDown.
        fs::current_path(previousDirectory);
    }
    std::optional<std::string> previousConfigHome;
    void installLibrary() const { fs::copy_file(KOBRANT_PROGRAM_DIR "/Kobrant.dll", folder / "Kobrant.dll"); }
};

// Each kind of bad library ends start-up with exit code 1 and a single warning box. The expected
// text is written out here, since the string table is in the very library that could not be
// loaded. Two kinds would hang a careless load: opening a FIFO for reading can wait for a writer,
// and /dev/zero has no end.
TEST_F(StartupTest, MissingDamagedOrNoRegularLibraryShowsOnlyTheLoadError)
{
    const fs::path library = folder / "Kobrant.dll";
    const std::vector<std::pair<const char *, std::function<void()>>> libraries = {
        {"missing", [] {}},
        {"damaged", [&] { writeFile(library, "not a resource library"); }},
        {"a FIFO without a writer", [&] { ASSERT_EQ(mkfifo(library.c_str(), 0600), 0); }},
        {"a folder", [&] { fs::create_directory(library); }},
        {"a device", [&] { fs::create_symlink("/dev/zero", library); }},
    };
    for (const auto &[kind, make] : libraries) {
        // The kinds share one path, so what the round before put there must go first; a path that
        // does not exist is no error here.
        fs::remove_all(library);
        make();
        // A new answerer in each round, so that its list holds the boxes of this run alone.
        MessageBoxAnswerer answerer;
        EXPECT_EQ(runKobrant(), 1) << kind;
        ASSERT_EQ(answerer.boxes.size(), 1u) << kind;
        const SeenMessageBox &seen = answerer.boxes[0];
        EXPECT_EQ(seen.text, QStringLiteral("Error loading Kobrant.dll!")) << kind;
        EXPECT_EQ(seen.icon, QMessageBox::Warning);
        EXPECT_EQ(seen.buttons, QMessageBox::Cancel);
        EXPECT_EQ(seen.otherVisibleWindows, 0) << "no main window may open";
    }
}

TEST_F(StartupTest, OpensTheMainWindowFromTheDefaultsAndTidiesUp)
{
    installLibrary();
    settings.compare = 1; // replaced by the defaults, as there is no Kobrant.ini
    SeenMainWindow seen;
    closeMainWindow(seen);
    EXPECT_EQ(runKobrant(), 0);
    // String 411 is the caption for extracting, 412 the one for comparing. SetUp unloaded the
    // library, so the text comes from the one the run loaded.
    EXPECT_EQ(seen.startCaption, IResourceLibrary::loadString(411));
    EXPECT_EQ(seen.directory, QStringLiteral("/"));
    EXPECT_FALSE(fs::exists(folder / "Kobrant.ini")) << "defaults are not written";

    // With an empty path the check below that the folder is gone would pass without proving
    // anything.
    ASSERT_FALSE(seen.listFolder.empty());
    EXPECT_EQ(seen.listFolderPermissions, fs::perms::owner_all) << "only this user may enter it";
    EXPECT_FALSE(fs::exists(seen.listFolder)) << "the private folder goes at exit";
    EXPECT_EQ(listFolderDescriptor, -1);
}

// A temporary directory in which others may rename or replace the private folder is passed over,
// and standard error says so; Kobrant runs on with its folder in $XDG_RUNTIME_DIR or /tmp.
TEST_F(StartupTest, ATemporaryDirectoryThatOthersCanChangeIsNotUsed)
{
    installLibrary();
    const fs::path open = folder / "open";
    fs::create_directory(open);
    // Set separately because the umask cuts down the mode that create_directory gives. The result
    // is 0777 without the sticky bit, which lets other users rename what lies inside.
    fs::permissions(open, fs::perms::all);
    const char *previous = std::getenv("TMPDIR");
    const std::string saved = previous != nullptr ? previous : "";
    ::setenv("TMPDIR", open.c_str(), 1);
    SeenMainWindow seen;
    closeMainWindow(seen);
    testing::internal::CaptureStderr();
    EXPECT_EQ(runKobrant(), 0);
    // Ends the capture and, just below, puts TMPDIR back before the first ASSERT, which could
    // leave the test early.
    const std::string said = testing::internal::GetCapturedStderr();
    if (previous != nullptr)
        ::setenv("TMPDIR", saved.c_str(), 1);
    else
        ::unsetenv("TMPDIR");

    ASSERT_FALSE(seen.listFolder.empty());
    EXPECT_NE(seen.listFolder.parent_path(), open);
    EXPECT_TRUE(fs::is_empty(open));
    // String 423 takes the refused directory first and then the one used instead, which is known
    // only from the folder seen during the run.
    const std::string expected =
        IResourceLibrary::loadString(423)
            .arg(QString::fromStdString(open.string()), QString::fromStdString(seen.listFolder.parent_path().string()))
            .toStdString();
    // Qt may have warnings of its own to say there as well.
    EXPECT_NE(said.find(expected + "\n"), std::string::npos) << said << "\nexpected: " << expected;
}

TEST_F(StartupTest, ReadsKobrantIniFromTheProgramDirectory)
{
    installLibrary();
    Settings stored;
    // Both stored values differ from what the defaults show, caption 411 and directory "/", so the
    // checks fail if the file is not read.
    stored.compare = 1;
    stored.workingDirectory = "/var/restore";
    ASSERT_EQ(writeSettings((folder / "Kobrant.ini").string(), stored), SettingsWrite::written);
    SeenMainWindow seen;
    closeMainWindow(seen);
    EXPECT_EQ(runKobrant(), 0);
    EXPECT_EQ(seen.startCaption, IResourceLibrary::loadString(412));
    EXPECT_EQ(seen.directory, QStringLiteral("/var/restore"));
}

// A run keeps the archive typed into its field and the window's size for the next run, in
// kobrant.conf, and leaves Kobrant.ini as it was.
TEST_F(StartupTest, TheNextRunShowsWhatTheLastOneRemembers)
{
    installLibrary();
    ASSERT_EQ(writeSettings((folder / "Kobrant.ini").string(), Settings{}), SettingsWrite::written);
    // Kept as bytes, so that even a rewrite of the same settings in another form would show at the
    // end.
    const std::string iniBytes = readFile(folder / "Kobrant.ini");
    ::unsetenv("TAPE");
    const QString archive = QStringLiteral("/srv/backup/home.tar");
    const QSize size(800, 560);

    QString shownArchive;
    QSize shownSize;
    const auto runOnce = [&](const std::function<void(QWidget &, QLineEdit &)> &use) {
        whenEventLoopRuns([&] {
            for (QWidget *window : QApplication::topLevelWidgets()) {
                if (!window->isVisible() || window->windowTitle() != QStringLiteral("Kobrant"))
                    continue;
                auto *field = window->findChild<QLineEdit *>(QStringLiteral("archiveField"));
                // Text and size are read before `use` changes them, so they are what start-up
                // itself put there.
                shownArchive = field->text();
                shownSize = window->size();
                use(*window, *field);
                window->close();
                return true;
            }
            return false;
        });
        EXPECT_EQ(runKobrant(), 0);
    };
    runOnce([&](QWidget &window, QLineEdit &field) {
        QTest::mouseClick(&field, Qt::LeftButton);
        // Selects the text already in the field, so that the typed path replaces it.
        QTest::keyClick(&field, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(&field, archive);
        window.resize(size);
    });
    // The first run has nothing remembered and no TAPE, so the field shows the default device.
    EXPECT_EQ(shownArchive, QStringLiteral("/dev/nst0"));
    EXPECT_TRUE(fs::is_regular_file(folder / "config" / "kobrant" / "kobrant.conf"));

    // Drops the copy in memory, so that the second run can get the archive and the size only from
    // the file.
    rememberedState = RememberedState{};
    runOnce([](QWidget &, QLineEdit &) {});
    EXPECT_EQ(shownArchive, archive);
    EXPECT_EQ(shownSize, size);
    EXPECT_EQ(readFile(folder / "Kobrant.ini"), iniBytes);
}

// A TMPDIR open to others is passed over, but one that does not exist ends start-up with exit code
// 1. The box shows string 416, a blank line, the path that could not be made with its XXXXXX
// unfilled, and the system's error.
TEST_F(StartupTest, NoPrivateFolderShowsMessage416)
{
    installLibrary();
    const char *previous = std::getenv("TMPDIR");
    const std::string saved = previous != nullptr ? previous : "";
    ::setenv("TMPDIR", (folder / "no such folder").c_str(), 1);
    const MessageBoxAnswerer answerer;
    EXPECT_EQ(runKobrant(), 1);
    if (previous != nullptr)
        ::setenv("TMPDIR", saved.c_str(), 1);
    else
        ::unsetenv("TMPDIR");
    ASSERT_EQ(answerer.boxes.size(), 1u);
    const SeenMessageBox &seen = answerer.boxes[0];
    EXPECT_EQ(seen.text, IResourceLibrary::loadString(416) + QStringLiteral("\n\n") +
                             QString::fromStdString((folder / "no such folder" / "kobrant-XXXXXX").string()) +
                             QStringLiteral(": No such file or directory"));
    EXPECT_EQ(seen.icon, QMessageBox::Critical);
    EXPECT_EQ(seen.buttons, QMessageBox::Cancel);
    EXPECT_EQ(seen.otherVisibleWindows, 0);
}

TEST_F(StartupTest, ATerminationSignalClosesModalWindowsAndThenTheProgram)
{
    installLibrary();
    bool boxShown = false;
    whenEventLoopRuns([&boxShown] {
        for (QWidget *window : QApplication::topLevelWidgets()) {
            if (!window->isVisible() || window->windowTitle() != QStringLiteral("Kobrant"))
                continue;
            // The box's show call blocks until the box closes. Started from a timer, it lets this
            // callback return first, so the second callback can find the box open.
            QTimer::singleShot(0, [&boxShown] {
                boxShown = true;
                IMessageBox().show(QStringLiteral("a modal box"), IMessageBox::Style::information);
            });
            return true;
        }
        return false;
    });
    // Waits for the modal box before raising the signal, so the run has to close the box as well
    // as the main window. No answerer is set up here, as it could close the box first.
    whenEventLoopRuns([] {
        if (QApplication::activeModalWidget() == nullptr)
            return false;
        raise(SIGTERM);
        return true;
    });
    EXPECT_EQ(runKobrant(), 0);
    EXPECT_TRUE(boxShown);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

// Keeps the slash itself: "/opt/kobrant/Kobrant" gives "/opt/kobrant/", a path that already ends
// in a slash stays as it is, and a bare name gives an empty string.
TEST(ProgramDirectory, IsThePathUpToItsLastSlash)
{
    EXPECT_EQ(directoryOfPath("/Kobrant"), "/");
    EXPECT_EQ(directoryOfPath("/opt/kobrant/Kobrant"), "/opt/kobrant/");
    EXPECT_EQ(directoryOfPath("/opt/a dir/x/"), "/opt/a dir/x/");
    EXPECT_EQ(directoryOfPath("Kobrant"), "");
}

TEST(ProgramDirectory, OfThisProcessEndsWithASlash)
{
    const std::string directory = queryProgramDirectory();
    // Must not be empty, because front and back are undefined on an empty string. A leading slash
    // shows that the path is absolute.
    ASSERT_FALSE(directory.empty());
    EXPECT_EQ(directory.front(), '/');
    EXPECT_EQ(directory.back(), '/');
    EXPECT_TRUE(fs::is_directory(directory));
}

} // namespace
