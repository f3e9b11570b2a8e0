// The job as the main window runs and shows it: Start from its controls, the archiver's session with
// a stand-in TAR.EXE and TAPE.EXE from a test program folder, the questions and boxes, the controls
// in every phase, and the close request. The job's own logic behind its window is tested in
// tests/jobs (JobRunThreadedTest).
#include "app/MainWindow.h"
#include "app/Startup.h"
#include "browser/EntryText.h"

#include "catalogue/Catalogue.h"
#include "jobs/ArchiverArguments.h"
#include "jobs/FreeSpace.h"
#include "jobs/Job.h"
#include "jobs/ListFile.h"
#include "jobs/TargetFolder.h"
#include "platform/IResourceLibrary.h"
#include "platform/TerminationSignals.h"
#include "platform/system/ChildSession.h"
#include "platform/system/PrivateFolder.h"
#include "platform/system/ProgramDirectory.h"
#include "platform/system/TerminationQueue.h"
#include "platform/system/WindowList.h"
#include "settings/Settings.h"
#include "tests/support/JobFixture.h"
#include "tests/support/MessageBoxAnswerer.h"
#include "tests/support/ModalWindows.h"
#include "tests/support/StandInProgram.h"
#include "tests/support/TestApplication.h"

#include <QLabel>
#include <QListView>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTreeView>
#include <QWindow>

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <grp.h>
#include <optional>
#include <ostream>
#include <pwd.h>
#include <sstream>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

// Readable failures: gtest finds it beside QString.
void PrintTo(const QString &text, std::ostream *out)
{
    *out << '"' << text.toStdString() << '"';
}

namespace {

namespace fs = std::filesystem;

const QString summaryPrefix = QStringLiteral("Kobrant: Summary: ");

// The main window, which can hold the job after it has written the list file.
class JobWindowUnderTest : public MainWindow
{
public:
    JobWindowUnderTest() : MainWindow(100) {}

    ListFileResult writeMarkedNames() override
    {
        const ListFileResult result = MainWindow::writeMarkedNames();
        if (afterWriting)
            afterWriting();
        if (holdPreparing) {
            preparingHeld = true;
            while (!released)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return result;
    }

    // Runs on the starter thread once the list file is written, before the archiver starts.
    std::function<void()> afterWriting;
    std::atomic<bool> holdPreparing{false};
    std::atomic<bool> preparingHeld{false};
    std::atomic<bool> released{false};
};

struct Controls
{
    bool start;
    bool catalogue;
    bool stop;
    bool options;
    bool directoryField;

    bool operator==(const Controls &) const = default;
};

void PrintTo(const Controls &c, std::ostream *out)
{
    *out << "start " << c.start << ", catalogue " << c.catalogue << ", stop " << c.stop << ", options " << c.options
         << ", directory field " << c.directoryField;
}

constexpr Controls idleControls{true, true, false, true, true};
constexpr Controls busyControls{false, false, false, false, false};
constexpr Controls runningControls{false, false, true, false, false};

class JobThreadedTest : public JobFixture
{
protected:
    JobThreadedTest() : JobFixture("kobrant-job") {}

    void SetUp() override
    {
        JobFixture::SetUp();
        settings.rewindTape = 0;
        programDirectory = (root / "program").string() + "/";
        std::ofstream(root / "archive.dir") << "-rw-r--r-- 1 user group 5 2024-01-01 12:00 notes.txt\n";
        // The archive field starts with the tape that TAPE names.
        window.emplace();
        window->directoryField.setText(QString::fromStdString(workFolder().string()));
        markTheFile();
        ASSERT_TRUE(window->startButton.isEnabled());
    }

    void TearDown() override
    {
        // Stand-ins a test left waiting.
        stopAllChildSessions();
        window.reset();
        JobFixture::TearDown();
    }

    // Loads the catalogue in the browser and marks its one file, through the browser's controls.
    void markTheFile()
    {
        window->browser.fileChooser = [this](QWidget *, const std::string &) {
            return std::optional<std::string>((root / "archive.dir").string());
        };
        useTheBrowser(window->browser, window->catalogueButton, [this] {
            QTest::mouseClick(window->browser.loadButton.widget(), Qt::LeftButton);
            pumpEventsUntil([this] { return !window->browser.isLoading(); });
            QTreeView &tree = *window->browser.container.widget();
            tree.setCurrentIndex(tree.model()->index(0, 0));
            QTest::keyClick(&tree, Qt::Key_Return);
        });
    }

    void expectQuestion(const QString &text, const QStringList &buttons, const QString &defaultButton)
    {
        ASSERT_GE(answerer.boxes.size(), 1u);
        EXPECT_EQ(answerer.boxes[0].icon, QMessageBox::Question);
        EXPECT_EQ(answerer.boxes[0].text, text);
        EXPECT_EQ(answerer.boxes[0].buttonTexts, buttons);
        EXPECT_EQ(answerer.boxes[0].defaultButton, defaultButton);
    }

    void clickStart() { QTest::mouseClick(window->startButton.widget(), Qt::LeftButton); }
    void clickStop() { QTest::mouseClick(window->stopButton.widget(), Qt::LeftButton); }

    bool jobEnded() const
    {
        return jobPhase == JobPhase::idle && !window->starterThread.isRunning() && !window->jobThread.isRunning();
    }
    void waitForJobEnd()
    {
        pumpEventsUntil([this] { return jobEnded(); });
    }
    void runJob()
    {
        clickStart();
        waitForJobEnd();
    }
    // Waits until the session runs and the archiver's first line has arrived.
    void waitForRunningArchiver()
    {
        pumpEventsUntil([this] { return jobPhase == JobPhase::running && window->outputList().count() > 0; });
    }

    QStringList lines()
    {
        QStringList texts;
        for (int index = 0; index < window->outputList().count(); ++index)
            texts.append(window->outputList().itemText(index));
        return texts;
    }

    // The output of a job that has ended, without its last line, which must be the summary.
    QStringList endedJobLines()
    {
        QStringList texts = lines();
        if (texts.isEmpty() || !texts.back().startsWith(summaryPrefix)) {
            ADD_FAILURE() << "the output does not end with a summary: " << texts.join('|').toStdString();
            return texts;
        }
        texts.removeLast();
        return texts;
    }

    Controls controls()
    {
        return {window->startButton.isEnabled(), window->catalogueButton.isEnabled(), window->stopButton.isEnabled(),
                window->optionsButton.isEnabled(), window->directoryField.isEnabled()};
    }

    bool closeButtonShown() const
    {
        return window->widget()->windowHandle()->flags().testFlag(Qt::WindowCloseButtonHint);
    }

    void expectOneBox(QMessageBox::Icon icon, const QString &text)
    {
        ASSERT_EQ(answerer.boxes.size(), 1u);
        EXPECT_EQ(answerer.boxes[0].icon, icon);
        EXPECT_EQ(answerer.boxes[0].text, text);
        EXPECT_EQ(answerer.boxes[0].buttons, icon == QMessageBox::Information ? QMessageBox::Ok : QMessageBox::Cancel);
    }

    // The window needs the library, which the base's guard loads, the answerer's timer the
    // application.
    std::optional<JobWindowUnderTest> window;
    MessageBoxAnswerer answerer;
};

// What another user does: as `nobody` in a child process when the test runs as root and that user
// exists, else in this process. True when every step succeeded.
bool asAnotherUser(const std::function<bool()> &steps)
{
    const passwd *other = ::getuid() == 0 ? ::getpwnam("nobody") : nullptr;
    if (other == nullptr)
        return steps();
    const uid_t user = other->pw_uid;
    const gid_t group = other->pw_gid;
    const pid_t child = ::fork();
    if (child == 0) {
        const bool done = ::setgroups(0, nullptr) == 0 && ::setgid(group) == 0 && ::setuid(user) == 0 && steps();
        ::_exit(done ? 0 : 1);
    }
    int status = 0;
    return child > 0 && ::waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Someone who may change the folder that holds the private folder renames it away, puts a link to
// a folder of their own in its place and, once the list file is written, their own list there:
// Kobrant writes into its own folder all the same, and the archiver reads only Kobrant's lines.
TEST_F(JobThreadedTest, AFolderSwappedForALinkNeitherGetsNorGivesTheList)
{
    standIns.placeArchiver("for last; do :; done\ncp \"$last\" '" + (root / "list-copy").string() + "'");
    // The scene lies below /tmp, which the other user reaches whatever folder holds the build, in a
    // folder that all may write into, as the unsafe TMPDIR of the finding.
    const char *temporaryWas = std::getenv("TMPDIR");
    const std::string savedTemporary = temporaryWas != nullptr ? temporaryWas : "";
    ::setenv("TMPDIR", "/tmp", 1);
    std::optional<PrivateFolder> sceneFolder;
    sceneFolder.emplace("kobrant-swap");
    if (temporaryWas != nullptr)
        ::setenv("TMPDIR", savedTemporary.c_str(), 1);
    else
        ::unsetenv("TMPDIR");
    ASSERT_TRUE(sceneFolder->isValid());
    const fs::path scene = sceneFolder->folderPath();
    fs::create_directory(scene / "list");
    listFolder.reset(::open((scene / "list").c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    listFolderDescriptor = listFolder.get();
    fs::permissions(scene, fs::perms::all);
    const fs::path theirs = scene / "theirs";
    ASSERT_TRUE(asAnotherUser([&] {
        std::error_code failed;
        fs::rename(scene / "list", scene / "taken", failed);
        fs::create_directory(theirs, failed);
        fs::create_directory_symlink(theirs, scene / "list", failed);
        return !failed;
    }));
    window->afterWriting = [&] {
        EXPECT_TRUE(asAnotherUser([&] {
            std::ofstream(theirs / "planted") << "etc/shadow\r\n";
            std::error_code failed;
            fs::rename(theirs / "planted", theirs / listFileLeafName, failed);
            return !failed;
        }));
    };

    runJob();

    EXPECT_EQ(readFile(root / "list-copy"), "notes.txt\r\n");
    EXPECT_EQ(readFile(theirs / listFileLeafName), "etc/shadow\r\n") << "nothing of Kobrant's went there";
    EXPECT_FALSE(fs::exists(scene / "taken" / listFileLeafName)) << "the list file is left behind";
    fs::permissions(scene, fs::perms::owner_all);
}

// A load that runs on after the browser closed holds Start back, as its tree is not yet the one
// to restore from; when it ends refused, Start comes back with the marks that it kept.
TEST_F(JobThreadedTest, StartWaitsForALoadInTheClosedBrowserAndComesBackWithTheKeptMarks)
{
    const fs::path feedPath = root / "feed.dir";
    ASSERT_EQ(::mkfifo(feedPath.c_str(), 0600), 0);
    // The test holds the write end, so the pipe never ends by itself.
    const int feed = ::open(feedPath.c_str(), O_RDWR | O_CLOEXEC | O_NONBLOCK);
    ASSERT_GE(feed, 0);
    CatalogueBrowser &browser = window->browser;
    browser.readLimits = {.bytes = 1 << 20, .lines = 10'000, .recentBytes = 64 * 1024};
    browser.fileChooser = [&feedPath](QWidget *, const std::string &) {
        return std::optional<std::string>(feedPath.string());
    };
    // Catalogue lines until the load hides the tree, then zero bytes until it has ended.
    std::atomic<bool> feeding{true};
    std::thread feeder([&] {
        const std::string line = "-rw-r--r-- 1 user group 5 2024-01-01 12:00 other.txt\n";
        std::string lines;
        while (lines.size() < 256 * 1024)
            lines += line;
        const std::string zeros(64 * 1024, '\0');
        std::size_t written = 0;
        while (feeding) {
            const std::string &piece = written < lines.size() ? lines : zeros;
            const std::size_t from = written < lines.size() ? written : 0;
            const ssize_t put = ::write(feed, piece.data() + from, piece.size() - from);
            written += put > 0 ? static_cast<std::size_t>(put) : 0;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    });
    useTheBrowser(browser, window->catalogueButton, [&browser] {
        QTest::mouseClick(browser.loadButton.widget(), Qt::LeftButton);
        pumpEventsUntil([&browser] { return browser.loadingText.isVisible() || !browser.isLoading(); });
    });
    const bool startDuringLoad = window->startButton.isEnabled();
    const bool loadRan = browser.isLoading();
    pumpEventsUntil([&browser] { return !browser.isLoading(); });
    feeding = false;
    feeder.join();
    ::close(feed);

    ASSERT_TRUE(loadRan);
    EXPECT_FALSE(startDuringLoad);
    ASSERT_EQ(answerer.boxes.size(), 1u);
    EXPECT_EQ(answerer.boxes[0].text, IResourceLibrary::loadString(420).arg(QString::fromStdString(feedPath.string())));
    EXPECT_TRUE(window->startButton.isEnabled());
    EXPECT_EQ(browser.markedSummary(), (MarkedSummary{0, 1, 5}));
}

// A relative folder lies below the program's folder for every job, although each job makes its
// own folder current; the field, the room asked about and the options take the full path.
TEST_F(JobThreadedTest, ARelativeFolderIsTheSameFolderForEveryJob)
{
    const fs::path full = root / "program" / "rel";
    fs::create_directory(full);
    fs::create_directory(workFolder() / "rel");
    standIns.placeArchiver("pwd >> '" + (root / "pwd").string() + "'");
    std::vector<std::string> probed;
    window->freeSpaceProbe = [&probed](const std::string &directory) -> std::optional<FileSystemRoom> {
        probed.push_back(directory);
        return std::nullopt;
    };
    for (int job = 0; job < 2; ++job) {
        window->directoryField.setText(QStringLiteral("rel"));
        runJob();
        EXPECT_EQ(window->directoryField.text(), QString::fromStdString(full.string()));
        EXPECT_EQ(settings.workingDirectory, full.string());
    }
    EXPECT_EQ(readFile(root / "pwd"), full.string() + "\n" + full.string() + "\n");
    EXPECT_EQ(probed, std::vector<std::string>(2, full.string()));
}

// A folder whose name is no UTF-8 cannot show as it is, but the job runs in it, made full as a
// relative one is, and the options keep its bytes.
TEST_F(JobThreadedTest, AFolderWhoseNameIsNoUtf8IsTheFolderTheJobRunsIn)
{
    const fs::path full = root / "program" / "caf\xe9";
    fs::create_directory(full);
    standIns.placeArchiver("pwd > '" + (root / "pwd").string() + "'");
    window->directoryField.setBytes("caf\xe9");
    runJob();
    EXPECT_EQ(readFile(root / "pwd"), full.string() + "\n");
    EXPECT_EQ(window->directoryField.bytes(), full.string());
    EXPECT_EQ(settings.workingDirectory, full.string());
}

// The whole road with the real archiver and tape utility of the build: the marked file comes
// back from the archive file chosen into the directory field's folder, and a file has no tape
// to rewind.
TEST_F(JobThreadedTest, ExtractsTheMarkedFileWithTheRealArchiver)
{
    fs::create_directory(root / "source");
    std::ofstream(root / "source" / "notes.txt") << "restored text\n";
    const std::string archive = (root / "archive.tar").string();
    ASSERT_EQ(std::system(("tar -C '" + (root / "source").string() + "' -cf '" + archive + "' notes.txt").c_str()), 0);
    ASSERT_EQ(std::system((KOBRANT_PROGRAM_DIR "/TAR.EXE -t -R -f '" + archive + "' > '" +
                           (root / "archive.dir").string() + "'")
                              .c_str()),
              0);
    markTheFile();
    programDirectory = KOBRANT_PROGRAM_DIR "/";
    window->setArchive(archive);
    settings.rewindTape = 1;

    runJob();

    EXPECT_EQ(readFile(workFolder() / "notes.txt"), "restored text\n");
    EXPECT_EQ(endedJobLines(), (QStringList{"notes.txt", kobrantLine(402)}));
    EXPECT_TRUE(lines().back().startsWith(
        summaryPrefix + QStringLiteral("1 restored, 0 failed, 0 not found in the archive, 14 B, 0:0")))
        << lines().back().toStdString();
    expectOneBox(QMessageBox::Information, IResourceLibrary::loadString(402));
    expectTidy();
}

// A folder of four files, 100 bytes in all, marked whole: five members.
constexpr char fourFiles[] = "drwxr-xr-x 1 user group 0 2024-01-01 12:00 docs/\n"
                             "-rw-r--r-- 1 user group 10 2024-01-01 12:00 docs/a\n"
                             "-rw-r--r-- 1 user group 20 2024-01-01 12:00 docs/b\n"
                             "-rw-r--r-- 1 user group 30 2024-01-01 12:00 docs/c\n"
                             "-rw-r--r-- 1 user group 40 2024-01-01 12:00 docs/d\n";

// The lines TAR.EXE writes for a member it cannot write and a name the archive lacks. The end
// box is kept up for a while: the time the job took ends with its session.
TEST_F(JobThreadedTest, FailedMembersCountApartAndTheSummaryEndsTheOutput)
{
    std::ofstream(root / "archive.dir") << fourFiles;
    markTheFile();
    standIns.placeArchiver(
        "printf 'docs/\\r\\ndocs/a\\r\\ndocs/b\\r\\nTAR.EXE: docs/b: Cannot open: Permission denied\\r\\n"
        "docs/c\\r\\nTAR.EXE: docs/gone: Not found in archive\\r\\n'; exit 1");
    const QPalette ownPalette = window->widget()->findChild<QProgressBar *>()->palette();
    answerer.whenShown = [] { std::this_thread::sleep_for(std::chrono::milliseconds(1500)); };

    runJob();

    const QString summary =
        QStringLiteral("Summary: 3 restored, 1 failed, 1 not found in the archive, 40 B, 0:00 elapsed");
    EXPECT_EQ(lines().back(), QStringLiteral("Kobrant: ") + summary);
    EXPECT_EQ(endedJobLines().mid(6), (QStringList{kobrantLine(404, 1), kobrantLine(402)}));
    const auto *text = window->widget()->findChild<QLabel *>("progressLabel");
    EXPECT_EQ(text->text(), QStringLiteral("3 of 5 members, 1 failed, 40 B of 100 B, 0:00 elapsed\n") + summary);
    const auto *bar = window->widget()->findChild<QProgressBar *>();
    EXPECT_EQ(bar->palette().color(QPalette::Highlight), warningColourFor(ownPalette));
    expectOneBox(QMessageBox::Critical, kobrantLine(404, 1));
    EXPECT_EQ(answerer.boxes[0].informativeText, QString()) << "an extraction's failure has no findings";
}

// A compare's 1 tells in its box what the compare found: a member that differs in two ways is one
// difference, a file not on disk a missing one.
TEST_F(JobThreadedTest, ACompareTellsWhatItFoundInItsResultsBox)
{
    std::ofstream(root / "archive.dir") << fourFiles;
    markTheFile();
    settings.compare = 1;
    standIns.placeArchiver(
        "printf 'docs/\\r\\ndocs/a\\r\\ndocs/a: Mod time differs\\r\\ndocs/a: Size differs\\r\\ndocs/b\\r\\n"
        "TAR.EXE: docs/b: Warning: Cannot stat: No such file or directory\\r\\ndocs/c\\r\\n"
        "docs/c: Contents differ\\r\\ndocs/d\\r\\n'; exit 1");

    runJob();

    expectOneBox(QMessageBox::Critical, kobrantLine(404, 1));
    EXPECT_EQ(answerer.boxes[0].informativeText,
              QStringLiteral("The compare found 2 differences and 1 missing file. Show only differences in the "
                             "catalogue browser lists them."));
    EXPECT_EQ(endedJobLines().mid(9), (QStringList{kobrantLine(404, 1), kobrantLine(402)}));
    EXPECT_EQ(lines().back(), QStringLiteral("Kobrant: Summary: 5 compared, 2 changed, 1 missing, 0 failed, 0 not "
                                             "found in the archive, 100 B, 0:00 elapsed"));
}

// The real archiver on a file system with room for the small file and not for the large one.
TEST_F(JobThreadedTest, AFullDiskCountsTheMemberThatDidNotFitAsFailed)
{
    const fs::path small = root / "small";
    fs::create_directory(small);
    if (::mount("kobrant-test", small.c_str(), "tmpfs", 0, "size=64k") != 0)
        GTEST_SKIP() << "no tmpfs can be mounted here: " << std::strerror(errno);
    fs::create_directories(root / "source" / "docs");
    std::ofstream(root / "source" / "docs" / "a") << "small\n";
    std::ofstream(root / "source" / "docs" / "b") << std::string(300000, 'x');
    const std::string archive = (root / "archive.tar").string();
    ASSERT_EQ(std::system(("tar -C '" + (root / "source").string() + "' -cf '" + archive + "' docs").c_str()), 0);
    ASSERT_EQ(std::system((KOBRANT_PROGRAM_DIR "/TAR.EXE -t -R -f '" + archive + "' > '" +
                           (root / "archive.dir").string() + "'")
                              .c_str()),
              0);
    markTheFile();
    programDirectory = KOBRANT_PROGRAM_DIR "/";
    window->setArchive(archive);
    window->directoryField.setText(QString::fromStdString(small.string()));
    window->freeSpaceProbe = [](const std::string &) { return std::optional<FileSystemRoom>(); };

    runJob();
    fs::current_path(previousDirectory);
    ::umount2(small.c_str(), MNT_DETACH);

    EXPECT_TRUE(lines().contains(QStringLiteral("TAR.EXE: docs/b: Cannot write: No space left on device")))
        << lines().join('|').toStdString();
    EXPECT_TRUE(lines().back().startsWith(summaryPrefix + QStringLiteral("2 restored, 1 failed, 0 not found in the "
                                                                         "archive, 6 B, 0:0")))
        << lines().back().toStdString();
}

TEST_F(JobThreadedTest, AMillionLinesArriveWhileTheWindowServesItsEvents)
{
    standIns.placeArchiver("seq 0 999999 | sed 's/$/\\r/'");
    runJob();
    const int count = window->outputList().count();
    ASSERT_EQ(count, 1000002);
    for (int line : {0, 1, 500000, 999999})
        EXPECT_EQ(window->outputList().itemText(line), QString::number(line));
    EXPECT_EQ(window->outputList().itemText(1000000), kobrantLine(402));
    EXPECT_TRUE(window->outputList().itemText(1000001).startsWith(summaryPrefix));
    EXPECT_EQ(controls(), idleControls);
}

// An archive field that names nothing readable ends the job before anything is made or run:
// the box gives the path and the reason.
TEST_F(JobThreadedTest, AnArchiveThatCannotBeReadStartsNothing)
{
    standIns.placeArchiver(standIns.markRun(""));
    const fs::path missingFolder = workFolder() / "new";
    window->directoryField.setText(QString::fromStdString(missingFolder.string()));
    struct Case
    {
        std::string field;
        std::string path;
        int error;
    };
    const Case cases[] = {
        {(root / "gone.tar").string(), (root / "gone.tar").string(), ENOENT},
        {root.string(), root.string(), EISDIR},
        {"home.tar", (missingFolder / "home.tar").string(), ENOENT},
        {"", "", ENOENT},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.field);
        answerer.boxes.clear();
        window->setArchive(c.field);
        runJob();
        expectOneBox(QMessageBox::Critical, IResourceLibrary::loadFailureString(600, c.path, c.error));
        EXPECT_FALSE(standIns.archiverRan());
        EXPECT_FALSE(fs::exists(missingFolder)) << "no question about the folder, nothing made";
        EXPECT_EQ(controls(), idleControls);
        expectTidy();
    }
}

// The archive field decides what the archiver reads and what the tape utility rewinds; left as
// TAPE names it, neither hears of it and the arguments are those of a job without the field.
TEST_F(JobThreadedTest, TheArchiveFieldGoesToTheArchiverAndTheTapeUtility)
{
    standIns.placeArchiver("for argument; do printf '%s\\n' \"$argument\"; done > '" + (root / "args").string() + "'");
    standIns.placeTapeUtility("printf '%s\\n' \"$TAPE\" >> '" + (root / "tapes").string() + "'");
    settings.rewindTape = 1;
    const std::string catalogue = (root / "archive.dir").string();
    // A relative name is looked for in the folder restored into, where the archiver runs.
    std::ofstream(workFolder() / "home.tar") << "archive";
    struct Case
    {
        std::string archive;
        std::string named; // what -f and TAPE get; empty for none
        std::string rewound;
    };
    const Case cases[] = {
        {"/dev/zero", "/dev/zero", "/dev/zero\n"}, {"/dev/null", "", "/dev/null\n"}, {"home.tar", "home.tar", ""}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.archive);
        fs::remove(root / "tapes");
        window->setArchive(c.archive);
        runJob();
        std::string expected;
        for (const std::string &argument :
             buildArchiverArguments(settings, catalogue, archiverListFilePath(), ExistingFiles::replace, c.named))
            expected += argument + "\n";
        EXPECT_EQ(readFile(root / "args"), expected);
        EXPECT_EQ(readFile(root / "tapes"), c.rewound) << "the device in the field is rewound, a file never";
    }
}

// The archiver is asked to say how far it has read; what it says stands in the output as an aside
// and neither counts a member nor fails one.
TEST_F(JobThreadedTest, TheArchiversReportOfTheArchiveReadIsNoFailure)
{
    standIns.placeArchiver("[ \"$TAR_EXE_READ_REPORT\" = 1 ] && printf 'TAR.EXE: Archive read: 10240\\r\\n'\n"
                           "printf 'notes.txt\\r\\n'");
    runJob();
    EXPECT_EQ(endedJobLines(), (QStringList{"TAR.EXE: Archive read: 10240", "notes.txt", kobrantLine(402)}));
    EXPECT_TRUE(lines().back().startsWith(summaryPrefix + QStringLiteral("1 restored, 0 failed")))
        << lines().back().toStdString();
    expectOneBox(QMessageBox::Information, IResourceLibrary::loadString(402));
}

TEST_F(JobThreadedTest, AMissingFolderIsMadeWhenTheUserSaysSo)
{
    standIns.placeArchiver(standIns.markRun("pwd > '" + (root / "pwd").string() + "'"));
    const fs::path missing = root / "new" / "folder";
    window->directoryField.setText(QString::fromStdString(missing.string()));
    const QString question = QStringLiteral("The folder %1 does not exist. Create it?").arg(missing.c_str());

    answerer.answerQuestionsWith(QStringLiteral("No"));
    runJob();
    expectQuestion(question, {"Yes", "No"}, "No");
    EXPECT_EQ(answerer.boxes.size(), 1u) << "No ends the job without a word";
    EXPECT_FALSE(fs::exists(root / "new"));
    EXPECT_FALSE(standIns.archiverRan());
    EXPECT_EQ(controls(), idleControls);
    expectTidy();

    answerer.boxes.clear();
    answerer.answerQuestionsWith(QStringLiteral("Yes"));
    const mode_t previousMask = ::umask(027);
    runJob();
    ::umask(previousMask);
    expectQuestion(question, {"Yes", "No"}, "No");
    EXPECT_EQ(readFile(root / "pwd"), missing.string() + "\n");
    for (const fs::path &made : {root / "new", missing})
        EXPECT_EQ(fs::status(made).permissions(), fs::perms(0750)) << made << " follows the umask";
    expectTidy();

    // A compare has nothing to compare with in a new folder.
    settings.compare = 1;
    const fs::path other = root / "other";
    window->directoryField.setText(QString::fromStdString(other.string()));
    answerer.boxes.clear();
    runJob();
    expectOneBox(QMessageBox::Critical, IResourceLibrary::loadFailureString(418, other.string(), ENOENT));
    EXPECT_FALSE(fs::exists(other));
}

// The tests run as root, who may write anywhere: the window's probe stands for a folder of
// someone else's, and a file system mounted read-only, where the machine lets the test mount one,
// is a real one.
TEST_F(JobThreadedTest, AFolderTheUserMayNotWriteIntoStartsNoExtraction)
{
    standIns.placeArchiver(standIns.markRun(""));
    std::vector<std::string> probed;
    window->writeProbe = [&probed](const std::string &directory) {
        probed.push_back(directory);
        return SystemResult<void>::failure(EACCES);
    };
    runJob();
    expectOneBox(QMessageBox::Critical, IResourceLibrary::loadFailureString(453, workFolder().string(), EACCES));
    EXPECT_EQ(probed, std::vector<std::string>{workFolder().string()});
    EXPECT_FALSE(standIns.archiverRan());
    EXPECT_EQ(controls(), idleControls);
    expectTidy();

    // A compare writes nothing.
    settings.compare = 1;
    answerer.boxes.clear();
    runJob();
    expectOneBox(QMessageBox::Information, IResourceLibrary::loadString(402));
    EXPECT_TRUE(standIns.archiverRan());
    settings.compare = 0;
    fs::remove(root / "archiver-ran");

    const fs::path readOnly = root / "read-only";
    fs::create_directory(readOnly);
    if (::mount("kobrant-test", readOnly.c_str(), "tmpfs", MS_RDONLY, "size=64k") != 0)
        GTEST_SKIP() << "no tmpfs can be mounted here: " << std::strerror(errno);
    window->writeProbe = folderWriteError;
    window->directoryField.setText(QString::fromStdString(readOnly.string()));
    answerer.boxes.clear();
    runJob();
    fs::current_path(previousDirectory);
    ::umount2(readOnly.c_str(), MNT_DETACH);
    expectOneBox(QMessageBox::Critical, IResourceLibrary::loadFailureString(453, readOnly.string(), EROFS));
    EXPECT_FALSE(standIns.archiverRan());
}

TEST_F(JobThreadedTest, ARestoreIntoTheRunningSystemAsksFirst)
{
    standIns.placeArchiver(standIns.markRun(""));
    window->freeSpaceProbe = [](const std::string &) { return std::optional<FileSystemRoom>(); };
    answerer.answerQuestionsWith(QStringLiteral("No"));
    for (const char *folder : {"/", "/usr/", "/etc"}) {
        SCOPED_TRACE(folder);
        answerer.boxes.clear();
        window->directoryField.setText(QString::fromLatin1(folder));
        runJob();
        expectQuestion(QStringLiteral("Restore 1 file into %1, the running system? Files of the same name are "
                                      "replaced.")
                           .arg(QLatin1String(folder)),
                       {"Yes", "No"}, "No");
        EXPECT_EQ(answerer.boxes.size(), 1u);
        EXPECT_FALSE(standIns.archiverRan());
        EXPECT_EQ(controls(), idleControls);
        expectTidy();
    }
    // The stand-in writes nothing there.
    answerer.boxes.clear();
    answerer.answerQuestionsWith(QStringLiteral("Yes"));
    window->directoryField.setText(QStringLiteral("/"));
    runJob();
    EXPECT_TRUE(standIns.archiverRan());
    expectTidy();
}

// The real archiver keeps a newer file already there as the user chose, and replaces it when told to.
TEST_F(JobThreadedTest, TheRealArchiverKeepsOrReplacesTheFileAlreadyThere)
{
    fs::create_directory(root / "source");
    std::ofstream(root / "source" / "notes.txt") << "restored text\n";
    const std::string archive = (root / "archive.tar").string();
    ASSERT_EQ(std::system(("tar -C '" + (root / "source").string() + "' -cf '" + archive + "' notes.txt").c_str()), 0);
    ASSERT_EQ(std::system((KOBRANT_PROGRAM_DIR "/TAR.EXE -t -R -f '" + archive + "' > '" +
                           (root / "archive.dir").string() + "'")
                              .c_str()),
              0);
    markTheFile();
    programDirectory = KOBRANT_PROGRAM_DIR "/";
    window->setArchive(archive);
    struct Case
    {
        const char *answer;
        QString archiverLine;
        QString summary;
        std::string left;
    };
    const Case cases[] = {
        {"Keep existing", QStringLiteral("TAR.EXE: notes.txt: skipping existing file"),
         QStringLiteral("0 restored, 1 kept, 0 failed"), "mine\n"},
        {"Keep newer", QStringLiteral("TAR.EXE: Current 'notes.txt' is newer or same age"),
         QStringLiteral("0 restored, 1 kept, 0 failed"), "mine\n"},
        {"Replace", QString(), QStringLiteral("1 restored, 0 failed"), "restored text\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.answer);
        std::ofstream(workFolder() / "notes.txt") << "mine\n";
        fs::last_write_time(workFolder() / "notes.txt", fs::file_time_type::clock::now() + std::chrono::hours(24));
        answerer.boxes.clear();
        answerer.answerQuestionsWith(QString::fromLatin1(c.answer));
        runJob();
        EXPECT_EQ(readFile(workFolder() / "notes.txt"), c.left);
        const QStringList output = lines();
        QStringList expected{"notes.txt"};
        if (!c.archiverLine.isEmpty())
            expected.append(c.archiverLine);
        EXPECT_EQ(output.mid(0, static_cast<int>(expected.size())), expected);
        EXPECT_TRUE(output.back().startsWith(summaryPrefix + c.summary)) << output.back().toStdString();
        EXPECT_EQ(answerer.boxes.size(), 2u) << "the question and the end of the job";
    }
}

// The marks take in a folder whole and, in a second catalogue, a single file; what is already in
// the folder restored into is counted, and the answer decides the archiver's switch for that job.
TEST_F(JobThreadedTest, MarkedFilesAlreadyThereAreReplacedOrKeptAsTheUserChooses)
{
    standIns.placeArchiver(
        standIns.markRun("for argument; do printf '%s\\n' \"$argument\"; done > '" + (root / "args").string() + "'"));
    std::ofstream(workFolder() / "notes.txt") << "there\n";
    const QStringList buttons{"Replace", "Keep existing", "Keep newer", "Cancel"};
    const QString question = QStringLiteral("Marked files already in %1: 1. Replace them with the archived files, keep "
                                            "the existing files, or keep those that are newer than the archived ones?")
                                 .arg(workFolder().c_str());
    const auto argumentsFor = [this](ExistingFiles choice) {
        std::string text;
        for (const std::string &argument :
             buildArchiverArguments(settings, (root / "archive.dir").string(), archiverListFilePath(), choice))
            text += argument + "\n";
        return text;
    };
    struct Case
    {
        const char *answer;
        ExistingFiles choice;
    };
    for (const Case &c :
         {Case{"Cancel", ExistingFiles::cancel}, Case{"Replace", ExistingFiles::replace},
          Case{"Keep existing", ExistingFiles::keepExisting}, Case{"Keep newer", ExistingFiles::keepNewer}}) {
        SCOPED_TRACE(c.answer);
        fs::remove(root / "args");
        answerer.boxes.clear();
        answerer.answerQuestionsWith(QString::fromLatin1(c.answer));
        runJob();
        expectQuestion(question, buttons, "Cancel");
        if (c.choice == ExistingFiles::cancel) {
            EXPECT_EQ(answerer.boxes.size(), 1u);
            EXPECT_FALSE(fs::exists(root / "args"));
        } else {
            EXPECT_EQ(readFile(root / "args"), argumentsFor(c.choice));
        }
        EXPECT_EQ(controls(), idleControls);
        expectTidy();
    }
    EXPECT_NE(argumentsFor(ExistingFiles::keepNewer), argumentsFor(ExistingFiles::replace));

    // A compare never asks.
    settings.compare = 1;
    answerer.boxes.clear();
    runJob();
    expectOneBox(QMessageBox::Information, IResourceLibrary::loadString(402));
    settings.compare = 0;

    // A folder marked whole: its files count, a directory of the same name as a file does not,
    // and the choice of the job before is gone.
    std::ofstream(root / "archive.dir") << fourFiles;
    markTheFile();
    fs::create_directories(workFolder() / "docs" / "b");
    std::ofstream(workFolder() / "docs" / "a").close();
    std::ofstream(workFolder() / "docs" / "c").close();
    answerer.boxes.clear();
    answerer.answerQuestionsWith(QStringLiteral("Replace"));
    runJob();
    ASSERT_GE(answerer.boxes.size(), 1u);
    EXPECT_TRUE(
        answerer.boxes[0].text.startsWith(QStringLiteral("Marked files already in %1: 2. ").arg(workFolder().c_str())))
        << answerer.boxes[0].text.toStdString();
    EXPECT_EQ(readFile(root / "args"), argumentsFor(ExistingFiles::replace));
}

// Beside Start: what the marks take in and where it goes, following the field and the options. The
// label shows what fits of it; its tool tip and accessible description hold it whole.
TEST_F(JobThreadedTest, TheSummaryBesideStartTellsWhatStartDoes)
{
    auto *label = window->widget()->findChild<QLabel *>(QStringLiteral("markedText"));
    ASSERT_NE(label, nullptr);
    const auto expectSummary = [label](const QString &whole) {
        EXPECT_EQ(label->toolTip(), whole);
        EXPECT_EQ(label->accessibleDescription(), whole);
        for (const QString &line : label->text().split(QLatin1Char('\n')))
            EXPECT_LE(label->fontMetrics().horizontalAdvance(line), label->contentsRect().width())
                << line.toStdString();
    };
    const QString work = QString::fromStdString(workFolder().string());
    expectSummary(QStringLiteral("Extract 0 directories, 1 file, 5 B into ") + work);
    window->directoryField.setText(QStringLiteral("/srv/restore"));
    expectSummary(QStringLiteral("Extract 0 directories, 1 file, 5 B into /srv/restore"));
    EXPECT_TRUE(label->text().endsWith(QStringLiteral("into /srv/restore"))) << "the destination stays whole";
    auto *hint = window->widget()->findChild<QListView *>()->findChild<QLabel *>();
    ASSERT_NE(hint, nullptr);
    EXPECT_FALSE(hint->isVisible()) << "the first step's hint goes once something is marked";

    std::ofstream(root / "archive.dir") << "-rw-r--r-- 1 user group 1200000000 2024-01-01 12:00 big/a.iso\n"
                                        << "-rw-r--r-- 1 user group 1 2024-01-01 12:00 big/sub/b\n";
    settings.compare = 1;
    markTheFile();
    expectSummary(QStringLiteral("Compare 2 directories, 2 files, 1.2 GB with /srv/restore"));
}

// The marked file needs 5 bytes; the folder's file system is told to have 3 free.
TEST_F(JobThreadedTest, AsksBeforeAnExtractionThatNeedsMoreRoomThanThereIs)
{
    standIns.placeArchiver(standIns.markRun(""));
    std::vector<std::string> probed;
    window->freeSpaceProbe = [&probed](const std::string &directory) -> std::optional<FileSystemRoom> {
        probed.push_back(directory);
        return FileSystemRoom{1, 3, 100};
    };
    const QString question = QStringLiteral("The marked files need 5 B, but ") +
                             QString::fromStdString(workFolder().string()) +
                             QStringLiteral(" has only 3 B free. Extract anyway?");
    for (const QMessageBox::StandardButton answer : {QMessageBox::No, QMessageBox::Yes}) {
        SCOPED_TRACE(answer == QMessageBox::Yes ? "Yes" : "No");
        answerer.boxes.clear();
        answerer.answerQuestionsWith(answer == QMessageBox::Yes ? QStringLiteral("Yes") : QStringLiteral("No"));
        runJob();
        ASSERT_GE(answerer.boxes.size(), 1u);
        EXPECT_EQ(answerer.boxes[0].icon, QMessageBox::Question);
        EXPECT_EQ(answerer.boxes[0].text, question);
        EXPECT_EQ(answerer.boxes[0].buttons, QMessageBox::Yes | QMessageBox::No);
        EXPECT_EQ(standIns.archiverRan(), answer == QMessageBox::Yes);
        EXPECT_EQ(answerer.boxes.size(), answer == QMessageBox::Yes ? 2u : 1u) << "No ends the job without a word";
        EXPECT_EQ(controls(), idleControls);
        expectTidy();
    }
    EXPECT_EQ(probed, std::vector<std::string>(2, workFolder().string()));

    // Enough room, or a file system that cannot tell: no question.
    for (const std::optional<FileSystemRoom> free :
         {std::optional<FileSystemRoom>({1, 5, 1}), std::optional<FileSystemRoom>({4096, 1, std::nullopt}),
          std::optional<FileSystemRoom>()}) {
        window->freeSpaceProbe = [free](const std::string &) { return free; };
        answerer.boxes.clear();
        runJob();
        expectOneBox(QMessageBox::Information, IResourceLibrary::loadString(402));
    }
}

TEST_F(JobThreadedTest, ACompareNeverAsksForRoom)
{
    standIns.placeArchiver(standIns.markRun(""));
    settings.compare = 1;
    bool probed = false;
    window->freeSpaceProbe = [&probed](const std::string &) -> std::optional<FileSystemRoom> {
        probed = true;
        return FileSystemRoom{4096, 0, 0};
    };
    runJob();
    expectOneBox(QMessageBox::Information, IResourceLibrary::loadString(402));
    EXPECT_TRUE(standIns.archiverRan());
    EXPECT_FALSE(probed);
}

struct SmallFileSystemCase
{
    const char *name;
    const char *mountOptions;
    int files;
    std::uint64_t fileSize;
    // The question, with the folder for %1 and the file system's free entries for %2.
    const char *question;
};

void PrintTo(const SmallFileSystemCase &c, std::ostream *out)
{
    *out << c.name;
}

class JobSmallFileSystemThreadedTest : public JobThreadedTest, public testing::WithParamInterface<SmallFileSystemCase>
{};

// A real small file system, where the machine lets the test mount one, and a marked directory of
// files: each file takes whole blocks, and each entry one of the entries the file system has left.
TEST_P(JobSmallFileSystemThreadedTest, AsksForRoomOnASmallFileSystem)
{
    const SmallFileSystemCase &c = GetParam();
    const fs::path small = root / "small";
    fs::create_directory(small);
    if (::mount("kobrant-test", small.c_str(), "tmpfs", 0, c.mountOptions) != 0)
        GTEST_SKIP() << "no tmpfs can be mounted here: " << std::strerror(errno);
    const std::optional<FileSystemRoom> room = fileSystemRoomAt(small.string());
    standIns.placeArchiver(standIns.markRun(""));
    {
        std::ofstream catalogue(root / "archive.dir");
        catalogue << "drwxr-xr-x 1 user group 0 2024-01-01 12:00 many/\n";
        for (int file = 0; file < c.files; ++file)
            catalogue << "-rw-r--r-- 1 user group " << c.fileSize << " 2024-01-01 12:00 many/" << file << "\n";
    }
    markTheFile();
    window->directoryField.setText(QString::fromStdString(small.string()));
    answerer.answerQuestionsWith(QStringLiteral("No"));
    runJob();
    fs::current_path(previousDirectory);
    ::umount2(small.c_str(), MNT_DETACH);
    ASSERT_TRUE(room && room->freeEntries);
    ASSERT_EQ(answerer.boxes.size(), 1u);
    EXPECT_EQ(answerer.boxes[0].text, QString::fromUtf8(c.question)
                                          .replace(QStringLiteral("%1"), QString::fromStdString(small.string()))
                                          .replace(QStringLiteral("%2"), withThousandsSeparators(*room->freeEntries)));
    EXPECT_FALSE(standIns.archiverRan());
    EXPECT_EQ(controls(), idleControls);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, JobSmallFileSystemThreadedTest,
    testing::Values(SmallFileSystemCase{"OneLargeFile", "size=1m", 1, 5000000,
                                        "The marked files need 5.0 MB, but %1 has only 1.0 MB free. Extract anyway?"},
                    // 698 KB of files, but each takes a page of 4 KB.
                    SmallFileSystemCase{"ManySmallFiles", "size=1m", 1744, 400,
                                        "The marked files need 7.1 MB, but %1 has only 1.0 MB free. Extract anyway?"},
                    SmallFileSystemCase{
                        "FewEntriesLeft", "size=1m,nr_inodes=20", 30, 10,
                        "The marked entries need 31 new files, folders and links, but %1 has room for only %2 "
                        "more. Extract anyway?"}),
    [](const testing::TestParamInfo<SmallFileSystemCase> &info) { return std::string(info.param.name); });

TEST_F(JobThreadedTest, TheControlsFollowTheJobsPhases)
{
    standIns.placeArchiver("echo $$ > '" + (root / "pid").string() + "'\n" + waitsAndEndsWell);
    standIns.placeTapeUtility("touch '" + (root / "rewinding").string() + "'\nwhile [ ! -e '" +
                              (root / "release").string() + "' ]; do sleep 0.02; done");
    settings.rewindTape = 1;
    const bool help = window->helpButton.isEnabled();
    EXPECT_EQ(controls(), idleControls);

    window->holdPreparing = true;
    clickStart();
    pumpEventsUntil([this] { return window->preparingHeld.load(); });
    EXPECT_EQ(controls(), busyControls) << "preparing";
    window->released = true;

    waitForRunningArchiver();
    EXPECT_EQ(controls(), runningControls) << "running";
    EXPECT_EQ(queryWindowListEntry(std::stoi(readFile(root / "pid"))), noSwitchEntry)
        << "the invisible session has no place in the window list";
    clickStop();
    EXPECT_EQ(controls(), busyControls) << "stopping";

    pumpEventsUntil([this] { return fs::exists(root / "rewinding"); });
    EXPECT_EQ(jobPhase, JobPhase::finishing);
    EXPECT_EQ(controls(), busyControls) << "finishing";
    std::ofstream(root / "release").close();

    waitForJobEnd();
    EXPECT_EQ(controls(), idleControls) << "ended";
    EXPECT_EQ(window->helpButton.isEnabled(), help);
}

TEST_F(JobThreadedTest, ACloseDuringTheRunStopsTheSessionAndClosesTheWindowAtTheEnd)
{
    standIns.placeArchiver(waitsAndDies);
    clickStart();
    waitForRunningArchiver();

    ASSERT_TRUE(closeButtonShown());
    window->close();
    EXPECT_TRUE(window->widget()->isVisible());
    EXPECT_FALSE(closeButtonShown());
    EXPECT_EQ(lines(), (QStringList{"working", kobrantLine(410)}));
    EXPECT_FALSE(window->stopButton.isEnabled());
    EXPECT_EQ(closePending, 1);
    EXPECT_FALSE(fs::exists(listFileName));

    window->close();
    EXPECT_TRUE(window->widget()->isVisible()) << "a second close is swallowed";
    EXPECT_EQ(window->outputList().count(), 2);

    waitForJobEnd();
    EXPECT_FALSE(window->widget()->isVisible());
    EXPECT_EQ(endedJobLines(), (QStringList{"working", kobrantLine(410), kobrantLine(405)}));
    EXPECT_TRUE(answerer.boxes.empty()) << "a stopped job is no failure";
    expectTidy();
}

TEST_F(JobThreadedTest, ACloseWhileTheJobIsPreparedClosesTheWindowWithoutStartingTheArchiver)
{
    standIns.placeArchiver(standIns.markRun(waitsAndDies));
    window->holdPreparing = true;
    clickStart();
    pumpEventsUntil([this] { return window->preparingHeld.load(); });

    window->close();
    EXPECT_TRUE(window->widget()->isVisible());
    EXPECT_FALSE(closeButtonShown());
    window->close();
    EXPECT_TRUE(window->widget()->isVisible());
    window->released = true;
    waitForJobEnd();

    EXPECT_FALSE(window->widget()->isVisible());
    EXPECT_FALSE(standIns.archiverRan());
    EXPECT_TRUE(answerer.boxes.empty());
    expectTidy();
}

TEST_F(JobThreadedTest, ACloseWhileTheJobFinishesClosesTheWindowOnceItHasEnded)
{
    standIns.placeArchiver("printf 'done\\r\\n'");
    standIns.placeTapeUtility("touch '" + (root / "rewinding").string() + "'\nwhile [ ! -e '" +
                              (root / "release").string() + "' ]; do sleep 0.02; done");
    settings.rewindTape = 1;
    clickStart();
    pumpEventsUntil([this] { return fs::exists(root / "rewinding"); });

    window->close();
    EXPECT_TRUE(window->widget()->isVisible());
    window->close();
    EXPECT_TRUE(window->widget()->isVisible());
    std::ofstream(root / "release").close();
    waitForJobEnd();

    EXPECT_FALSE(window->widget()->isVisible());
    EXPECT_EQ(endedJobLines(), (QStringList{"done", kobrantLine(414), kobrantLine(402)}));
    EXPECT_TRUE(answerer.boxes.empty()) << "a close that waits takes no box; the output keeps its text";
    expectTidy();
}

// The end of the desktop session during a job: every window is asked to close, and again while
// the job is stopping; the main window waits for the job and then goes, with no box in the way.
TEST_F(JobThreadedTest, ClosingEveryWindowDuringAJobEndsItAndThenTheWindow)
{
    standIns.placeArchiver(waitsAndDies);
    clickStart();
    waitForRunningArchiver();
    closeEveryWindow();
    EXPECT_TRUE(window->widget()->isVisible());
    closeEveryWindow();
    EXPECT_TRUE(window->widget()->isVisible());

    waitForJobEnd();
    EXPECT_FALSE(window->widget()->isVisible());
    EXPECT_EQ(endedJobLines(), (QStringList{"working", kobrantLine(410), kobrantLine(405)}));
    EXPECT_TRUE(answerer.boxes.empty());
    expectTidy();
}

// The signals that end a desktop session or a terminal, caught as the program catches them, during
// a job; whatever the archiver does then, no box may hold the exit.
class JobSignalThreadedTest : public JobThreadedTest, public testing::WithParamInterface<int>
{
protected:
    void SetUp() override
    {
        JobThreadedTest::SetUp();
        // A signal this process was started with ignored would stay ignored.
        previousAction = std::signal(GetParam(), SIG_DFL);
        caught.emplace([](int) { closeEveryWindow(); });
        ASSERT_TRUE(caught->isValid());
    }
    void TearDown() override
    {
        caught.reset();
        std::signal(GetParam(), previousAction);
        JobThreadedTest::TearDown();
    }

    void (*previousAction)(int) = SIG_DFL;
    std::optional<TerminationSignals> caught;
};

// An archiver that fails on the stop: its failure, which the job reports, came in a box that held
// the exit until someone clicked it.
TEST_P(JobSignalThreadedTest, DuringTheRunTheJobStopsAndTheWindowGoesWithoutABox)
{
    standIns.placeArchiver(
        "trap 'exit 2' TERM\nexec 2>/dev/null\nprintf 'working\\r\\n'\nwhile :; do sleep 0.05; done");
    clickStart();
    waitForRunningArchiver();
    raise(GetParam());
    waitForJobEnd();
    pumpEventsUntil([this] { return !window->widget()->isVisible(); });

    EXPECT_EQ(endedJobLines(),
              (QStringList{"working", kobrantLine(410), kobrantLine(404, 2), kobrantLine(402), kobrantLine(405)}));
    EXPECT_TRUE(answerer.boxes.empty()) << "the output keeps what the box would have said";
    expectTidy();
}

// The archiver fails on its own and its box is up when the signal comes: the box closes, and the
// window once the job has ended.
TEST_P(JobSignalThreadedTest, WhileTheFailureBoxIsUpTheBoxAndThenTheWindowGo)
{
    standIns.placeArchiver("printf 'working\\r\\n'\nexit 2");
    bool boxClosed = false;
    answerer.whenShown = [this, &boxClosed] {
        answerer.whenShown = nullptr;
        answerer.leaveBoxesUp = true;
        raise(GetParam());
        boxClosed = QTest::qWaitFor([] { return QApplication::activeModalWidget() == nullptr; }, 20000);
        answerer.leaveBoxesUp = false;
    };
    clickStart();
    waitForJobEnd();
    pumpEventsUntil([this] { return !window->widget()->isVisible(); });

    EXPECT_TRUE(boxClosed) << "the signal left the box up";
    expectOneBox(QMessageBox::Critical, kobrantLine(404, 2));
    EXPECT_EQ(endedJobLines(), (QStringList{"working", kobrantLine(404, 2), kobrantLine(402)}));
    expectTidy();
}

INSTANTIATE_TEST_SUITE_P(Signals, JobSignalThreadedTest, testing::Values(SIGTERM, SIGINT, SIGHUP),
                         [](const testing::TestParamInfo<int> &info) { return std::string(sigabbrev_np(info.param)); });

} // namespace
