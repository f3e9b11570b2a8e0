#include "jobs/Job.h"

#include "browser/DifferenceTable.h"
#include "catalogue/ArchiverWords.h"
#include "jobs/ArchiveAccess.h"
#include "jobs/ArchiveChoice.h"
#include "jobs/ArchiverArguments.h"
#include "jobs/FreeSpace.h"
#include "jobs/JobProgress.h"
#include "jobs/JobWindow.h"
#include "jobs/ListFile.h"
#include "jobs/ProgressLine.h"
#include "jobs/ProgressText.h"
#include "jobs/TapeRewind.h"
#include "jobs/TargetFolder.h"
#include "platform/IListBox.h"
#include "platform/IResourceLibrary.h"
#include "platform/UiThread.h"
#include "platform/system/ChildSession.h"
#include "platform/system/OutputPipe.h"
#include "platform/system/ProgramLookup.h"
#include "platform/system/TerminationQueue.h"
#include "platform/system/WindowList.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

std::atomic<JobPhase> jobPhase{JobPhase::idle};
std::atomic<std::int32_t> stopRequested{0};
std::atomic<std::int32_t> closePending{0};
std::atomic<int> pipeReadHandle{-1};

namespace {

const std::string queueName = "\\QUEUES\\KOBRANT.QUE";
const std::string sessionTitle = "Kobrant - tar";
constexpr char archiverName[] = "TAR.EXE";

constexpr int finishedString = 402;
constexpr int archiverFailedString = 404;
constexpr int stoppedString = 405;
constexpr int listNotCreatedString = 407;
constexpr int listWriteFailedString = 408;
constexpr int stoppingString = 410;
constexpr int cannotEnterString = 418;
constexpr int noDirectoryString = 419;
constexpr int cannotCreateString = 452;
constexpr int notWritableString = 453;
constexpr int archiveUnreadableString = 600;

// The inputs of the job under way, or of the last one: set by startJob while no job runs, and read
// by the job's threads, which start after it.
JobInputs job;

// What this job does with marked files already in its folder, chosen before it starts.
std::atomic<ExistingFiles> existingFilesChoice{ExistingFiles::replace};

constexpr int callFailureString = 569;

// The archive of this job, taken from the job's inputs before it starts and read by the job
// thread only after that: what the archiver and the tape utility are told of it (empty when they
// find it by themselves), and whether it is a regular file, which no rewind touches.
struct JobArchive
{
    std::string named;
    bool regularFile = false;
};
JobArchive jobArchive;

// The text of a failed system call: its name and the errno value.
QString callFailure(const char *call, int error)
{
    return IResourceLibrary::loadString(callFailureString).arg(QLatin1String(call)).arg(error);
}

void enterPhase(JobWindow &window, JobPhase phase)
{
    runOnUiThread([&window, phase] {
        jobPhase = phase;
        window.showJobPhase();
    });
}

// What a close request does while the session runs: stops it and keeps the window until the
// job has ended.
void stopForClose(JobWindow &window)
{
    stopRequested = 1;
    stopAllChildSessions();
    window.outputList().addAsLast(progressLine(stoppingString));
    deleteListFile();
    window.showJobPhase();
}

// The last step of every job: back to idle, or the window closes when a close waits for it.
// The window's close request then lets it go, and the job's threads touch it no more.
void endJob(JobWindow &window)
{
    runOnUiThread([&window] {
        jobPhase = JobPhase::idle;
        if (closePending.exchange(0) != 0)
            window.closeWindow();
        else
            window.showJobPhase();
    });
}

// A job that ends before its session has started: the reason in the error style, no line.
void failEarly(JobWindow &window, const QString &text)
{
    window.showMessage(text, IMessageBox::Style::error);
    deleteListFile();
    endJob(window);
}

// The folder a relative name in the directory field stands below: the program's own folder, which
// start-up made current, or the folder that was current at the first job when the program's folder
// is not known. The same for every job, although each job makes its own folder current.
std::string relativeFolderBase()
{
    static const std::string startFolder = [] {
        std::error_code failure;
        const std::string current = std::filesystem::current_path(failure).string();
        return failure ? std::string("/") : current + "/";
    }();
    return job.programFolder.empty() ? startFolder : job.programFolder;
}

// The directory field's folder as a full path: a relative name below relativeFolderBase().
std::string fullFolderPath(const std::string &directory)
{
    if (directory.empty() || directory.front() == '/')
        return directory;
    return relativeFolderBase() + directory;
}

// Whether the archive field names an archive that can be read: false, with the path and the
// reason shown and the job ended, when it does not. A relative name lies in `directory`, where the
// archiver and the tape utility run.
bool archiveAtHand(JobWindow &window, const std::string &archive, const std::string &directory)
{
    const std::string path =
        archive.empty() || archive.front() == '/' || directory.empty() ? archive : directory + "/" + archive;
    const ArchiveAccess access = probeArchive(path);
    if (access.error != 0) {
        failEarly(window, IResourceLibrary::loadFailureString(archiveUnreadableString, path, access.error));
        return false;
    }
    jobArchive = {.named = archiveToName(archive, std::getenv("TAPE")), .regularFile = access.regularFile};
    return true;
}

// Whether the folder `directory` is there to be entered: at once when it exists (or cannot be
// looked at, which entering it then reports) or the job compares, which has nothing to compare
// with in a new folder; else when the user lets Kobrant create it. False, with the job ended, on
// No or when it cannot be created.
bool folderAtHand(JobWindow &window, const std::string &directory)
{
    struct stat status
    {};
    if (job.options.compare != 0 || ::stat(directory.c_str(), &status) == 0 || errno != ENOENT)
        return true;
    if (!window.confirm(createFolderQuestion(directory))) {
        endJob(window);
        return false;
    }
    // Made with the user's umask, as mkdir -p makes it.
    std::error_code failure;
    std::filesystem::create_directories(directory, failure);
    if (failure) {
        failEarly(window, IResourceLibrary::loadFailureString(cannotCreateString, directory, failure.value()));
        return false;
    }
    return true;
}

// The directory field's folder, made current so that the archiver restores into it. False,
// with the reason shown, when it names no folder or one that cannot be entered.
bool enterWorkingDirectory(JobWindow &window, const std::string &directory)
{
    if (directory.empty()) {
        failEarly(window, IResourceLibrary::loadString(noDirectoryString));
        return false;
    }
    if (!folderAtHand(window, directory))
        return false;
    if (::chdir(directory.c_str()) != 0) {
        failEarly(window, IResourceLibrary::loadFailureString(cannotEnterString, directory, errno));
        return false;
    }
    return true;
}

// Whether an extraction into `directory` goes on: at once when `need`, the marked files in whole
// blocks and the entries they make, fits into the `room` its file system has, or when that cannot
// be told; else when the user says so.
bool roomForExtraction(JobWindow &window, const std::string &directory, const std::optional<FileSystemRoom> &room,
                       const SpaceNeed &need)
{
    if (!room)
        return true;
    const std::optional<QString> question = lowSpaceQuestion(need, directory, *room);
    return !question || window.confirm(*question);
}

// The checks before an extraction writes its first byte into `directory`, the current folder:
// that the user may write there, that it is not the running system unless the user says so, that
// there is room, and what to do with marked files already there. False when the job ends, with
// the reason shown where there is one.
bool extractionMayStart(JobWindow &window, const std::string &directory)
{
    if (const SystemResult<void> writable = window.folderWriteError(directory); !writable.succeeded()) {
        failEarly(window, IResourceLibrary::loadFailureString(notWritableString, directory, writable.error));
        return false;
    }
    // The marks are walked once, for every question below, once the block size is known.
    const std::optional<FileSystemRoom> room = window.fileSystemRoom(directory);
    const ExtractionMarks marks = window.extractionMarks(directory, room ? room->blockSize : 0);
    if ((isSystemFolder(directory) && !window.confirm(systemFolderQuestion(marks.summary.files, directory))) ||
        !roomForExtraction(window, directory, room, marks.space)) {
        endJob(window);
        return false;
    }
    const ExistingFiles choice =
        marks.existingFiles != 0 ? window.askAboutExistingFiles(existingFilesQuestion(marks.existingFiles, directory))
                                 : ExistingFiles::replace;
    if (choice == ExistingFiles::cancel) {
        endJob(window);
        return false;
    }
    existingFilesChoice = choice;
    return true;
}

// Whether a session that ended with `result` was ended by a stop that had been asked for: by the
// signal the stop sends, by the one that forces it after the grace period, or by the archiver's
// own clean end on the first. A session that ended with any other result ended on its own before
// the stop reached it.
bool endedByStop(int result)
{
    return stopRequested != 0 && (result == 0 || result == 128 + SIGTERM || result == 128 + SIGKILL);
}

// Whether an archiver that ended by itself with `result` got through all its members: 0, or 1 for
// members that differ or were not found. A fatal end, its own on a stop included, may come in the
// middle of the member it named last.
bool ranToItsEnd(int result)
{
    return result == 0 || result == 1;
}

SystemResult<ChildSessionIds> startArchiver(int outputDescriptor)
{
    const SystemResult<std::string> program = findProgram(archiverName, job.programFolder, std::getenv("PATH"));
    if (!program.succeeded())
        return SystemResult<ChildSessionIds>::failure(program.error);
    return startChildSession(
        {.programPath = program.value,
         .arguments = buildArchiverArguments(job.options, job.catalogueFile, archiverListFilePath(),
                                             existingFilesChoice, jobArchive.named),
         .outputDescriptor = outputDescriptor,
         .title = sessionTitle,
         .terminationQueue = queueName,
         .inheritedDescriptor = listFileDescriptor(),
         // The archiver says how far it has read, for the progress of a job whose members lie far apart.
         .environment = {std::string(archiverWords::readReportVariable) + "=1"}});
}

// One run of the archiver, from the termination queue to the end phase.
class JobRun
{
public:
    explicit JobRun(JobWindow &window) : window(window) {}

    void run()
    {
        window.outputList().removeAll();
        // What a compare before found goes with its output.
        if (job.differences != nullptr)
            runOnUiThread([] { job.differences->clear(); });
        if (!startSession())
            return;
        const SystemResult<TerminationElement> ended = queue.read();
        enterPhase(window, JobPhase::finishing);
        window.stopReaderThread();
        pipe.reset();
        // When it is not known how the session ended, a stop asked for is taken to have ended it.
        stopped = ended.succeeded() ? endedByStop(resultCodeOf(ended.value.resultCode)) : stopRequested != 0;
        job.progress->finish(JobProgress::Clock::now(),
                             !stopped && ended.succeeded() && ranToItsEnd(resultCodeOf(ended.value.resultCode)));
        if (!ended.succeeded())
            window.showMessage(callFailure("DosReadQueue", ended.error), IMessageBox::Style::error);
        else if (!stopped)
            reportResult(resultCodeOf(ended.value.resultCode));
        finish();
    }

private:
    // Creates the queue and the pipe, starts the reader and the session. False when one of them
    // failed; the job has ended then.
    bool startSession()
    {
        SystemResult<TerminationQueue> created = TerminationQueue::create(queueName);
        if (!created.succeeded()) {
            failEarly(window, callFailure("DosCreateQueue", created.error));
            return false;
        }
        queue = std::move(created.value);
        pipe.emplace();
        if (const SystemResult<void> created = pipe->create(); !created.succeeded())
            return failToStart("DosCreatePipe", created.error);
        pipeReadHandle = pipe->readEnd();
        if (const SystemResult<void> reading = window.startReaderThread(job); !reading.succeeded())
            return failToStart("DosCreateThread", reading.error);
        const SystemResult<ChildSessionIds> started = startArchiver(pipe->writeEnd());
        if (!started.succeeded()) {
            window.stopReaderThread();
            return failToStart("DosStartSession", started.error);
        }
        // The session has its own copy; without ours the reader sees the output end with it.
        pipe->closeWriteEnd();
        sessionRuns(started.value.processId);
        return true;
    }

    bool failToStart(const char *call, int error)
    {
        queue.close();
        pipe.reset();
        failEarly(window, callFailure(call, error));
        return false;
    }

    void sessionRuns(pid_t processId)
    {
        runOnUiThread([this] {
            stopRequested = 0;
            jobPhase = JobPhase::running;
            // A close that came while the job was being prepared stops the session at once.
            if (closePending != 0)
                stopForClose(window);
            else
                window.showJobPhase();
        });
        // The session is invisible, so it has no place in the window list.
        if (const SwitchHandle entry = queryWindowListEntry(processId); entry != noSwitchEntry)
            removeWindowListEntry(entry);
    }

    void reportResult(int result)
    {
        if (result == 0) {
            rewindTapeIfSet();
            window.outputList().addAsLast(progressLine(finishedString));
            window.showMessage(IResourceLibrary::loadString(finishedString), IMessageBox::Style::information);
            return;
        }
        const QString failure = progressLine(archiverFailedString, result);
        window.outputList().addAsLast(failure);
        rewindTapeIfSet();
        window.outputList().addAsLast(progressLine(finishedString));
        // A compare's 1 says what it found, and where to see it.
        const QString findings =
            job.options.compare != 0 && result == 1 ? compareFindingsText(finalProgress()) : QString();
        window.showMessage(failure, IMessageBox::Style::error, findings);
    }

    void finish()
    {
        queue.close();
        // A stop that came after the archiver had failed on its own still ends the job as
        // stopped, below the failure's report.
        if (stopRequested != 0) {
            window.outputList().addAsLast(progressLine(stoppedString));
            if (rewindsTape() && !rewound) {
                rewindTapeIfSet();
                window.outputList().addAsLast(progressLine(finishedString));
            }
        }
        window.outputList().addAsLast(progressLine(jobSummaryText(finalProgress(), job.options.compare != 0)));
        stopRequested = 0;
        deleteListFile();
        endJob(window);
    }

    static bool rewindsTape() { return job.options.rewindTape != 0 && !jobArchive.regularFile; }

    void rewindTapeIfSet()
    {
        if (rewindsTape())
            runTapeRewind(window, rewound, job.programFolder, jobArchive.named);
    }

    // The figures of the job whose session has ended.
    static ProgressSnapshot finalProgress() { return job.progress->snapshot(JobProgress::Clock::now()); }

    JobWindow &window;
    TerminationQueue queue;
    std::optional<OutputPipe> pipe;
    bool rewound = false;
    // The session was ended by a stop: the job says so in place of a result.
    bool stopped = false;
};

} // namespace

void startJob(JobWindow &window, JobInputs inputs)
{
    job = std::move(inputs);
    enterPhase(window, JobPhase::preparing);
    if (const SystemResult<void> started = window.startStarterThread(); !started.succeeded())
        failEarly(window, callFailure("DosCreateThread", started.error));
}

void prepareJob(JobWindow &window)
{
    const std::string directory = fullFolderPath(job.directory);
    window.showDirectory(directory);
    existingFilesChoice = ExistingFiles::replace;
    if (!archiveAtHand(window, job.archive, directory))
        return;
    if (!enterWorkingDirectory(window, directory))
        return;
    if (job.options.compare == 0 && !extractionMayStart(window, directory))
        return;
    switch (window.writeMarkedNames()) {
    case ListFileResult::notCreated:
        failEarly(window, IResourceLibrary::loadString(listNotCreatedString));
        return;
    case ListFileResult::writeFailed:
        failEarly(window, IResourceLibrary::loadString(listWriteFailedString));
        return;
    default:
        break;
    }
    // The window was closed meanwhile: it goes without the archiver being started.
    if (closePending != 0) {
        deleteListFile();
        endJob(window);
        return;
    }
    if (const SystemResult<void> started = window.startJobThread(); !started.succeeded())
        failEarly(window, callFailure("DosCreateThread", started.error));
}

void runJob(JobWindow &window)
{
    JobRun(window).run();
}

void stopJob(JobWindow &window)
{
    stopRequested = 1;
    stopAllChildSessions();
    window.outputList().addAsLast(progressLine(stoppingString));
    // Asked twice: a session that was just being started when the first request went out.
    stopAllChildSessions();
    window.showJobPhase();
}

bool holdCloseForJob(JobWindow &window)
{
    const JobPhase phase = jobPhase;
    if (phase == JobPhase::idle)
        return closePending != 0;
    // A second close while the first one waits changes nothing.
    if (closePending != 0)
        return true;
    closePending = 1;
    window.disableCloseItem();
    // While the job is being prepared or is finishing there is no session to stop: the job
    // closes the window when it ends.
    if (phase == JobPhase::running)
        stopForClose(window);
    return true;
}

int resultCodeOf(std::uint16_t resultWord)
{
    return static_cast<std::int16_t>(resultWord);
}
