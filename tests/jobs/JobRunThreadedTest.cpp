// The job's own logic behind its window: the archiver's session with a stand-in TAR.EXE and
// TAPE.EXE from a test program folder, its results, its failures, Stop, a close request and the
// rewind, run against a window of the test's making.
#include "browser/DifferenceTable.h"
#include "browser/TopLevelFill.h"
#include "jobs/ArchiverArguments.h"
#include "platform/IResourceLibrary.h"
#include "platform/system/ChildSession.h"
#include "platform/system/TerminationQueue.h"
#include "settings/Settings.h"
#include "tests/browser/BrowserTree.h"
#include "tests/jobs/FakeJobWindow.h"
#include "tests/support/JobFixture.h"
#include "tests/support/StandInProgram.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <optional>
#include <ostream>
#include <sstream>
#include <sys/resource.h>
#include <vector>

// Readable failures: gtest finds it beside QString.
void PrintTo(const QString &text, std::ostream *out)
{
    *out << '"' << text.toStdString() << '"';
}

namespace {

namespace fs = std::filesystem;

const std::string queueName = "\\QUEUES\\KOBRANT.QUE";
const QString summaryPrefix = QStringLiteral("Kobrant: Summary: ");

// A line "Kobrant: " with a string and maybe a number: the tables are made before the strings load.
struct Line
{
    int stringId;
    std::optional<int> number = std::nullopt;
};

QStringList kobrantLines(QStringList lines, const std::vector<Line> &more)
{
    for (const Line &line : more)
        lines.append(line.number ? kobrantLine(line.stringId, *line.number) : kobrantLine(line.stringId));
    return lines;
}

using Style = IMessageBox::Style;

class JobRunThreadedTest : public JobFixture
{
protected:
    JobRunThreadedTest() : JobFixture("kobrant-job-run") {}

    void SetUp() override
    {
        JobFixture::SetUp();
        // One file of 5 bytes.
        clearCatalogue();
        addFilePath("notes.txt", {5, unknownModified});
        computeDirectoryTotals();
        fillTopLevel(window.browser.container);
        recordAt(window.browser.container, "notes.txt")->opened(window.browser.container);
        inputs.options.rewindTape = 0;
        inputs.directory = workFolder().string();
        // The tape, named as TAPE names it: the archiver is told of no archive of its own.
        inputs.archive = "/dev/null";
        inputs.catalogueFile = (root / "archive.dir").string();
        inputs.programFolder = (root / "program").string() + "/";
        inputs.differences = &differences;
        inputs.progress = &progress;
    }

    void TearDown() override
    {
        // Stand-ins a test left waiting.
        stopAllChildSessions();
        pumpEventsUntil([this] { return window.jobEnded(); });
        window.browser.container.deleteAllObjects();
        JobFixture::TearDown();
    }

    void start() { startJob(window, inputs); }
    void waitForJobEnd()
    {
        pumpEventsUntil([this] { return window.jobEnded(); });
    }
    void runTheJob()
    {
        start();
        waitForJobEnd();
    }
    // Waits until the session runs and the archiver's first line has arrived.
    void waitForRunningArchiver()
    {
        pumpEventsUntil([this] { return jobPhase == JobPhase::running && window.outputList().count() > 0; });
    }

    // The output of a job that has ended, without its last line, which must be the summary.
    QStringList endedJobLines()
    {
        QStringList texts = window.lines();
        if (texts.isEmpty() || !texts.back().startsWith(summaryPrefix)) {
            ADD_FAILURE() << "the output does not end with a summary: " << texts.join('|').toStdString();
            return texts;
        }
        texts.removeLast();
        return texts;
    }

    void expectOneMessage(Style style, const QString &text)
    {
        ASSERT_EQ(window.messages.size(), 1u);
        EXPECT_EQ(window.messages[0].style, style);
        EXPECT_EQ(window.messages[0].text, text);
    }

    // The window was last shown the idle phase, and the job left nothing behind.
    void expectEndedAndTidy()
    {
        ASSERT_FALSE(window.phasesShown.empty());
        EXPECT_EQ(window.phasesShown.back(), (FakeJobWindow::Phase{JobPhase::idle, false}));
        expectTidy();
    }

    FakeJobWindow window;
    DifferenceTable differences;
    JobProgress progress{catalogueMemberBytes};
    JobInputs inputs;
};

TEST_F(JobRunThreadedTest, RunsTheArchiverFromTheProgramFolderInTheInputsFolderWithTheListFile)
{
    const std::string record = "pwd > '" + (root / "pwd").string() + "'\n" +
                               "for argument; do printf '%s\\n' \"$argument\"; done > '" + (root / "args").string() +
                               "'\n" + "for last; do :; done\ncp \"$last\" '" + (root / "list-copy").string() + "'";
    standIns.placeArchiver(record);
    inputs.options.blockingFactor = 20;
    inputs.options.useCatalogue = 1;

    runTheJob();

    EXPECT_EQ(readFile(root / "pwd"), workFolder().string() + "\n");
    std::string expected;
    for (const std::string &argument :
         buildArchiverArguments(inputs.options, inputs.catalogueFile, archiverListFilePath()))
        expected += argument + "\n";
    EXPECT_EQ(readFile(root / "args"), expected);
    EXPECT_NE(expected.find("-D" + inputs.catalogueFile), std::string::npos);
    EXPECT_EQ(readFile(root / "list-copy"), "notes.txt\r\n");
    EXPECT_EQ(window.shownDirectory, workFolder().string());
    expectEndedAndTidy();
}

// The job works with what it was given at Start: options changed, another program folder or another
// catalogue named while it is being prepared are the next job's.
TEST_F(JobRunThreadedTest, WhatChangesAfterStartIsTheNextJobs)
{
    standIns.placeArchiver("for argument; do printf '%s\\n' \"$argument\"; done > '" + (root / "args").string() + "'");
    standIns.placeTapeUtility();
    const std::string expected = [this] {
        std::string text;
        for (const std::string &argument :
             buildArchiverArguments(inputs.options, inputs.catalogueFile, archiverListFilePath()))
            text += argument + "\n";
        return text;
    }();
    const Settings settingsBefore = settings;
    window.holdPreparing = true;
    start();
    pumpEventsUntil([this] { return window.preparingHeld.load(); });
    settings.compare = 1;
    settings.rewindTape = 1;
    settings.verbose = 1;
    inputs.options.compare = 1;
    inputs.programFolder = "/nowhere/";
    window.released = true;
    waitForJobEnd();
    settings = settingsBefore;

    EXPECT_EQ(readFile(root / "args"), expected);
    EXPECT_EQ(standIns.rewindCount(), 0);
    expectOneMessage(Style::information, IResourceLibrary::loadString(402));
}

// The steps before an extraction writes anything, as the job takes them: a folder it may not write
// into ends it with the reason, a folder short of room or one that holds a marked file already
// asks first; a compare writes nothing and asks nothing.
struct BeforeWritingCase
{
    const char *name;
    bool compare;
    int writeError;
    std::optional<FileSystemRoom> room;
    bool fileThere;
    bool answerYes;
    ExistingFiles existingFilesAnswer;
    int questions;
    bool archiverRuns;
    // The string of the error message that ends the job before the archiver starts, if one does.
    std::optional<int> failure;
};

void PrintTo(const BeforeWritingCase &c, std::ostream *out)
{
    *out << c.name;
}

class JobBeforeWritingThreadedTest : public JobRunThreadedTest, public testing::WithParamInterface<BeforeWritingCase>
{};

TEST_P(JobBeforeWritingThreadedTest, AnExtractionWritesOnlyWhereItMayAndWhenTheUserSaysSo)
{
    const BeforeWritingCase &c = GetParam();
    standIns.placeArchiver(standIns.markRun(""));
    inputs.options.compare = c.compare ? 1 : 0;
    window.writeError = c.writeError;
    window.room = c.room;
    window.answerYes = c.answerYes;
    window.existingFilesAnswer = c.existingFilesAnswer;
    if (c.fileThere)
        std::ofstream(workFolder() / "notes.txt") << "older\n";

    runTheJob();

    EXPECT_EQ(window.questions.size(), static_cast<qsizetype>(c.questions)) << window.questions.join('|').toStdString();
    EXPECT_EQ(standIns.archiverRan(), c.archiverRuns);
    if (c.failure)
        expectOneMessage(Style::error,
                         IResourceLibrary::loadFailureString(*c.failure, workFolder().string(), c.writeError));
    else if (c.archiverRuns)
        expectOneMessage(Style::information, IResourceLibrary::loadString(402));
    else
        EXPECT_TRUE(window.messages.empty()) << "an answer that ends the job is no failure";
    expectEndedAndTidy();
}

constexpr FileSystemRoom threeBytesFree{1, 3, 100};

INSTANTIATE_TEST_SUITE_P(Cases, JobBeforeWritingThreadedTest,
                         testing::Values(BeforeWritingCase{"RoomThatCannotBeTold", false, 0, std::nullopt, false, false,
                                                           ExistingFiles::cancel, 0, true, std::nullopt},
                                         BeforeWritingCase{"NotWritable", false, EACCES, std::nullopt, false, true,
                                                           ExistingFiles::replace, 0, false, 453},
                                         BeforeWritingCase{"TooLittleRoomAndNo", false, 0, threeBytesFree, false, false,
                                                           ExistingFiles::replace, 1, false, std::nullopt},
                                         BeforeWritingCase{"TooLittleRoomAndYes", false, 0, threeBytesFree, false, true,
                                                           ExistingFiles::replace, 1, true, std::nullopt},
                                         BeforeWritingCase{"FileThereAndKept", false, 0, std::nullopt, true, false,
                                                           ExistingFiles::keepExisting, 1, true, std::nullopt},
                                         BeforeWritingCase{"FileThereAndCancel", false, 0, std::nullopt, true, true,
                                                           ExistingFiles::cancel, 1, false, std::nullopt},
                                         BeforeWritingCase{"CompareAsksNothing", true, EACCES, threeBytesFree, true,
                                                           false, ExistingFiles::cancel, 0, true, std::nullopt}),
                         [](const testing::TestParamInfo<BeforeWritingCase> &info) {
                             return std::string(info.param.name);
                         });

struct ResultCase
{
    const char *name;
    const char *script;
    bool rewindTape;
    QStringList archiverLines;
    int result;
};

void PrintTo(const ResultCase &c, std::ostream *out)
{
    *out << c.name;
}

class JobResultThreadedTest : public JobRunThreadedTest, public testing::WithParamInterface<ResultCase>
{};

// Stand-ins that end well and badly, and ones that write what no archiver should: the lines
// arrive as they were written, the result is reported as it was, and the window comes back.
TEST_P(JobResultThreadedTest, ReportsTheResultAfterTheArchiversLines)
{
    const ResultCase &c = GetParam();
    standIns.placeArchiver(c.script);
    standIns.placeTapeUtility();
    inputs.options.rewindTape = c.rewindTape ? 1 : 0;

    runTheJob();

    QStringList expected = c.archiverLines;
    if (c.result != 0)
        expected.append(kobrantLine(404, c.result));
    if (c.rewindTape)
        expected.append(kobrantLine(414));
    expected.append(kobrantLine(402));
    EXPECT_EQ(endedJobLines(), expected);
    if (c.result == 0)
        expectOneMessage(Style::information, IResourceLibrary::loadString(402));
    else
        expectOneMessage(Style::error, kobrantLine(404, c.result));
    EXPECT_EQ(standIns.rewindCount(), c.rewindTape ? 1 : 0);
    expectEndedAndTidy();
}

INSTANTIATE_TEST_SUITE_P(
    Cases, JobResultThreadedTest,
    testing::Values(
        ResultCase{"Success", "printf 'one\\r\\ntwo\\r\\n'", false, {"one", "two"}, 0},
        ResultCase{"SuccessWithRewind", "printf 'one\\r\\n'", true, {"one"}, 0},
        ResultCase{"Failure2WithRewind", "printf 'bad\\r\\n'; exit 2", true, {"bad"}, 2},
        ResultCase{"Failure2", "exit 2", false, {}, 2}, ResultCase{"ExitsAtOnce", "", false, {}, 0},
        ResultCase{
            "BinaryBytes", "printf 'a\\001\\002\\377\\000b\\r\\n'", false, {QString::fromUtf8("a\001\002\377b")}, 0},
        ResultCase{"NeverEndsALine", "printf 'no line end'", false, {"no line end"}, 0},
        ResultCase{"LineFeedsOnly", "printf 'one\\ntwo\\n'; exit 1", false, {"one\ntwo\n"}, 1},
        ResultCase{"KilledBySignal", "printf 'dying\\r\\n'; kill -KILL $$", true, {"dying"}, 128 + SIGKILL}),
    [](const testing::TestParamInfo<ResultCase> &info) { return std::string(info.param.name); });

// A compare's differences go to the table the job was given, and only a compare's.
TEST_F(JobRunThreadedTest, ACompareHandsItsDifferencesToItsTable)
{
    standIns.placeArchiver("printf 'notes.txt\\r\\nnotes.txt: Size differs\\r\\n'; exit 1");
    for (const int compare : {0, 1}) {
        SCOPED_TRACE(compare);
        inputs.options.compare = compare;
        differences.deliver({{"old.txt", "Contents differ"}});
        pumpEventsUntil([this] { return !differences.empty(); });
        runTheJob();
        // What the reader delivered joins the table on the user-interface thread.
        if (compare != 0)
            pumpEventsUntil([this] { return !differences.empty(); });
        std::vector<std::string> paths;
        for (const DifferenceTable::Entry &entry : differences.all())
            paths.push_back(entry.path);
        EXPECT_EQ(paths, compare != 0 ? std::vector<std::string>{"notes.txt"} : std::vector<std::string>{})
            << "the job clears what a job before found";
    }
}

TEST_F(JobRunThreadedTest, TheResultWordIsASigned16BitNumber)
{
    // No program can end with 65535, so the test posts the element the system would.
    const fs::path release = root / "release";
    standIns.placeArchiver("printf 'waiting\\r\\n'; while [ ! -e '" + release.string() + "' ]; do sleep 0.02; done");
    start();
    waitForRunningArchiver();
    ASSERT_EQ(TerminationQueue::post(queueName, {1, 65535}), 0);
    waitForJobEnd();
    EXPECT_EQ(endedJobLines(), (QStringList{"waiting", kobrantLine(404, -1), kobrantLine(402)}));
    expectOneMessage(Style::error, kobrantLine(404, -1));

    // The stand-in's own end must not reach the next job's queue.
    SystemResult<TerminationQueue> queue = TerminationQueue::create(queueName);
    ASSERT_EQ(queue.error, 0);
    std::ofstream(release).close();
    EXPECT_EQ(queue.value.read().value.resultCode, 0);
}

TEST_F(JobRunThreadedTest, TheOutputOfAJobStaysUntilTheNextStarts)
{
    standIns.placeArchiver("printf 'first job\\r\\n'");
    runTheJob();
    EXPECT_EQ(endedJobLines(), (QStringList{"first job", kobrantLine(402)}));
    standIns.placeArchiver("printf 'second job\\r\\n'");
    runTheJob();
    EXPECT_EQ(endedJobLines(), (QStringList{"second job", kobrantLine(402)}));
}

struct StopCase
{
    const char *name;
    const char *script; // prints "working" and waits to be stopped
    bool rewindTape;
    std::vector<Line> linesAfterStop;
};

void PrintTo(const StopCase &c, std::ostream *out)
{
    *out << c.name;
}

class JobStopThreadedTest : public JobRunThreadedTest, public testing::WithParamInterface<StopCase>
{};

// Ended only by the SIGKILL that follows the grace period.
constexpr char ignoresTheStop[] =
    "trap '' TERM\nexec 2>/dev/null\nprintf 'working\\r\\n'\nwhile :; do sleep 0.05; done";

TEST_P(JobStopThreadedTest, StopEndsTheSessionAndTheJobSaysSo)
{
    const StopCase &c = GetParam();
    standIns.placeArchiver(c.script);
    standIns.placeTapeUtility();
    inputs.options.rewindTape = c.rewindTape ? 1 : 0;
    start();
    waitForRunningArchiver();
    ASSERT_EQ(window.phasesShown.back(), (FakeJobWindow::Phase{JobPhase::running, false}));

    stopJob(window);
    EXPECT_EQ(window.lines(), (QStringList{"working", kobrantLine(410)})) << "the stop line comes at once";
    EXPECT_EQ(window.phasesShown.back(), (FakeJobWindow::Phase{JobPhase::running, true}));
    waitForJobEnd();

    EXPECT_EQ(endedJobLines(), kobrantLines({"working", kobrantLine(410)}, c.linesAfterStop));
    EXPECT_TRUE(window.messages.empty()) << "a stopped job is no failure";
    EXPECT_EQ(standIns.rewindCount(), c.rewindTape ? 1 : 0);
    expectEndedAndTidy();
}

INSTANTIATE_TEST_SUITE_P(Cases, JobStopThreadedTest,
                         testing::Values(StopCase{"ResultZero", waitsAndEndsWell, false, {{405}}},
                                         StopCase{
                                             "ResultZeroWithRewind", waitsAndEndsWell, true, {{405}, {414}, {402}}},
                                         StopCase{"EndedBySignalWithRewind", waitsAndDies, true, {{405}, {414}, {402}}},
                                         StopCase{"ForcedAfterTheGracePeriod", ignoresTheStop, false, {{405}}}),
                         [](const testing::TestParamInfo<StopCase> &info) { return std::string(info.param.name); });

struct LastMemberCase
{
    const char *name;
    const char *script; // names notes.txt, the catalogue's file
    bool stop;
    std::vector<Line> linesAfterMember;
    const char *summaryStart;
};

void PrintTo(const LastMemberCase &c, std::ostream *out)
{
    *out << c.name;
}

class JobLastMemberThreadedTest : public JobRunThreadedTest, public testing::WithParamInterface<LastMemberCase>
{};

// The member the archiver named last counts done only when the archiver ran to its end: one that a
// stop or a fatal failure ended while it worked on it is not restored, and not counted so.
TEST_P(JobLastMemberThreadedTest, TheLastMemberCountsOnlyWhenTheArchiverRanToItsEnd)
{
    const LastMemberCase &c = GetParam();
    standIns.placeArchiver(c.script);
    start();
    if (c.stop) {
        waitForRunningArchiver();
        stopJob(window);
    }
    waitForJobEnd();
    EXPECT_EQ(endedJobLines(), kobrantLines({"notes.txt"}, c.linesAfterMember));
    EXPECT_TRUE(window.lines().back().startsWith(summaryPrefix + QString::fromLatin1(c.summaryStart)))
        << window.lines().back().toStdString();
}

constexpr char namesAndWaits[] = "exec 2>/dev/null\nprintf 'notes.txt\\r\\n'\nwhile :; do sleep 0.05; done";
constexpr char namesAndFailsOnTheStop[] =
    "trap 'exit 2' TERM\nexec 2>/dev/null\nprintf 'notes.txt\\r\\n'\nwhile :; do sleep 0.05; done";

INSTANTIATE_TEST_SUITE_P(
    Cases, JobLastMemberThreadedTest,
    testing::Values(
        LastMemberCase{"EndedByTheStop", namesAndWaits, true, {{410}, {405}}, "0 restored, 0 failed, 0 not found"},
        LastMemberCase{
            "FailingOnTheStop", namesAndFailsOnTheStop, true, {{410}, {404, 2}, {402}, {405}}, "0 restored, 0 failed"},
        LastMemberCase{"FailingOnItsOwn", "printf 'notes.txt\\r\\n'\nexit 2", false, {{404, 2}, {402}}, "0 restored"},
        LastMemberCase{"EndingWell", "printf 'notes.txt\\r\\n'", false, {{402}}, "1 restored, 0 failed, 0 not found"},
        LastMemberCase{
            "EndingWithSomeNotFound", "printf 'notes.txt\\r\\n'\nexit 1", false, {{404, 1}, {402}}, "1 restored"}),
    [](const testing::TestParamInfo<LastMemberCase> &info) { return std::string(info.param.name); });

// The archiver fails on its own, and the stop comes after its end but before the job has heard of
// it: the user-interface thread is held until the stand-in is gone, so that the job thread cannot
// leave the running phase meanwhile.
TEST_F(JobRunThreadedTest, AFailureJustBeforeTheStopIsReportedAsAFailure)
{
    const fs::path gone = root / "gone";
    standIns.placeArchiver("exec 2>/dev/null\nprintf 'working\\r\\n'\nwhile [ ! -e '" + (root / "fail").string() +
                           "' ]; do sleep 0.02; done\necho $$ > '" + gone.string() + "'\nexit 2");
    standIns.placeTapeUtility();
    inputs.options.rewindTape = 1;
    start();
    waitForRunningArchiver();

    std::ofstream(root / "fail").close();
    // The stand-in writes its process id and ends; its entry in /proc goes once it is reaped.
    const auto reaped = [&gone] {
        const std::string pid = readFile(gone);
        return pid.ends_with('\n') && !fs::exists("/proc/" + pid.substr(0, pid.size() - 1));
    };
    while (!reaped())
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_EQ(jobPhase, JobPhase::running);
    stopJob(window);
    waitForJobEnd();

    EXPECT_EQ(endedJobLines(), (QStringList{"working", kobrantLine(410), kobrantLine(404, 2), kobrantLine(414),
                                            kobrantLine(402), kobrantLine(405)}));
    expectOneMessage(Style::error, kobrantLine(404, 2));
    EXPECT_EQ(standIns.rewindCount(), 1);
    expectEndedAndTidy();
}

// Takes every free descriptor but `spare`, and gives them back when it goes.
class DescriptorHog
{
public:
    explicit DescriptorHog(int spare)
    {
        getrlimit(RLIMIT_NOFILE, &previous);
        rlimit lowered = previous;
        lowered.rlim_cur = std::min<rlim_t>(previous.rlim_cur, 4096);
        setrlimit(RLIMIT_NOFILE, &lowered);
        while (true) {
            const int descriptor = open("/dev/null", O_RDONLY | O_CLOEXEC);
            if (descriptor < 0)
                break;
            taken.push_back(descriptor);
        }
        for (int i = 0; i < spare && !taken.empty(); ++i) {
            close(taken.back());
            taken.pop_back();
        }
    }
    ~DescriptorHog()
    {
        for (int descriptor : taken)
            close(descriptor);
        setrlimit(RLIMIT_NOFILE, &previous);
    }

private:
    rlimit previous{};
    std::vector<int> taken;
};

TEST_F(JobRunThreadedTest, AQueueThatCannotBeCreatedEndsTheJobBeforeItStarts)
{
    standIns.placeArchiver(standIns.markRun(""));
    SystemResult<TerminationQueue> taken = TerminationQueue::create(queueName);
    ASSERT_EQ(taken.error, 0);
    window.outputList().addAsLast(QStringLiteral("old output"));

    runTheJob();

    expectOneMessage(Style::error, QStringLiteral("DosCreateQueue error: return code = %1").arg(EEXIST));
    EXPECT_EQ(window.outputList().count(), 0) << "the job adds no line";
    EXPECT_FALSE(standIns.archiverRan());
    expectEndedAndTidy();
}

TEST_F(JobRunThreadedTest, APipeThatCannotBeCreatedEndsTheJobBeforeItStarts)
{
    // A job that has run before: the sanitizers' checks of its calls, which need descriptors of
    // their own the first time, are done.
    standIns.placeArchiver("");
    runTheJob();
    window.messages.clear();
    standIns.placeArchiver(standIns.markRun(""));
    window.holdPreparing = true;
    start();
    pumpEventsUntil([this] { return window.preparingHeld.load(); });
    std::optional<DescriptorHog> hog;
    // One descriptor is left for the job thread's stop signal; the pipe needs two.
    hog.emplace(1);
    window.released = true;
    waitForJobEnd();
    hog.reset();

    expectOneMessage(Style::error, QStringLiteral("DosCreatePipe error: return code = %1").arg(EMFILE));
    EXPECT_FALSE(standIns.archiverRan());
    expectEndedAndTidy();
}

TEST_F(JobRunThreadedTest, AnArchiverThatCannotBeStartedEndsTheJob)
{
    struct Case
    {
        const char *name;
        std::optional<fs::perms> permissions; // none: there is no TAR.EXE
        int error;
    };
    const char *const path = std::getenv("PATH");
    const std::string previousPath = path != nullptr ? path : "";
    // Not even a TAR.EXE along the path can stand in.
    setenv("PATH", (root / "list").c_str(), 1);
    for (const Case &c : {Case{"not runnable", fs::perms::owner_read, EACCES}, Case{"missing", std::nullopt, ENOENT}}) {
        SCOPED_TRACE(c.name);
        fs::remove(root / "program" / "TAR.EXE");
        if (c.permissions)
            standIns.placeArchiver(standIns.markRun(""), *c.permissions);
        window.messages.clear();
        runTheJob();
        expectOneMessage(Style::error, QStringLiteral("DosStartSession error: return code = %1").arg(c.error));
        expectEndedAndTidy();
    }
    setenv("PATH", previousPath.c_str(), 1);
}

TEST_F(JobRunThreadedTest, AFolderThatCannotBeEnteredStartsNothing)
{
    standIns.placeArchiver(standIns.markRun(""));
    struct Case
    {
        std::string directory;
        QString message;
    };
    const Case cases[] = {
        {(root / "archive.dir" / "inside").string(),
         IResourceLibrary::loadFailureString(418, (root / "archive.dir" / "inside").string(), ENOTDIR)},
        {(root / "archive.dir").string(),
         IResourceLibrary::loadFailureString(418, (root / "archive.dir").string(), ENOTDIR)},
        {"", IResourceLibrary::loadString(419)},
    };
    std::ofstream(root / "archive.dir") << "not a folder\n";
    for (const Case &c : cases) {
        SCOPED_TRACE(c.directory);
        window.messages.clear();
        inputs.directory = c.directory;
        runTheJob();
        expectOneMessage(Style::error, c.message);
        EXPECT_EQ(window.shownDirectory, c.directory);
        EXPECT_FALSE(standIns.archiverRan());
        expectEndedAndTidy();
    }
}

TEST_F(JobRunThreadedTest, AListFileThatCannotBeCreatedStartsNothing)
{
    standIns.placeArchiver(standIns.markRun(""));
    listFolderDescriptor = -1;
    runTheJob();
    expectOneMessage(Style::error, IResourceLibrary::loadString(407));
    EXPECT_FALSE(standIns.archiverRan());
    expectEndedAndTidy();
}

// A close request while the job runs stops the session, and the window goes once the job has
// ended; a stop before it changes nothing of that, nor does a second request.
TEST_F(JobRunThreadedTest, ACloseDuringTheRunStopsTheSessionAndClosesTheWindowAtTheEnd)
{
    for (const bool stopFirst : {false, true}) {
        SCOPED_TRACE(stopFirst ? "after Stop" : "alone");
        standIns.placeArchiver(waitsAndEndsWell);
        window.closed = false;
        start();
        waitForRunningArchiver();
        if (stopFirst)
            stopJob(window);

        EXPECT_FALSE(window.requestClose());
        EXPECT_TRUE(window.closeItemDisabled);
        EXPECT_EQ(closePending, 1);
        EXPECT_FALSE(fs::exists(listFileName));
        EXPECT_FALSE(window.requestClose()) << "a second close is swallowed";
        waitForJobEnd();

        EXPECT_TRUE(window.closed);
        const QStringList stopLines =
            stopFirst ? QStringList{kobrantLine(410), kobrantLine(410)} : QStringList{kobrantLine(410)};
        EXPECT_EQ(endedJobLines(), QStringList{"working"} + stopLines + QStringList{kobrantLine(405)});
        EXPECT_TRUE(window.messages.empty());
        EXPECT_FALSE(fs::exists(listFileName));
        EXPECT_EQ(closePending, 0);
    }
}

TEST_F(JobRunThreadedTest, ACloseWhileTheJobIsPreparedClosesTheWindowWithoutStartingTheArchiver)
{
    standIns.placeArchiver(standIns.markRun(waitsAndDies));
    window.holdPreparing = true;
    start();
    pumpEventsUntil([this] { return window.preparingHeld.load(); });

    EXPECT_FALSE(window.requestClose());
    EXPECT_TRUE(window.closeItemDisabled);
    EXPECT_FALSE(window.requestClose());
    window.released = true;
    waitForJobEnd();

    EXPECT_TRUE(window.closed);
    EXPECT_FALSE(standIns.archiverRan());
    EXPECT_TRUE(window.messages.empty());
    EXPECT_FALSE(fs::exists(listFileName));
    EXPECT_EQ(closePending, 0);
}

} // namespace
