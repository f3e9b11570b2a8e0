#pragma once

#include "browser/MarkedSummary.h"
#include "jobs/FreeSpace.h"
#include "jobs/JobProgress.h"
#include "jobs/OutputWindow.h"
#include "jobs/TargetFolder.h"
#include "platform/IMessageBox.h"

#include <QString>

#include <cstdint>
#include <optional>
#include <string>

// What the job's code uses of the main window. The main window implements it; the job's code
// knows nothing else of it. Every operation may be called from any thread.
class JobWindow : public OutputWindow
{
public:
    // The bytes of the directory field (IEntryField::bytes): the folder the archiver runs in.
    virtual std::string directoryBytes() = 0;
    // The bytes of the archive field: the tape device or archive file the archiver reads.
    virtual std::string archiveBytes() = 0;
    // Puts `directory` into the directory field: the full path of the folder a job runs in.
    virtual void showDirectory(const std::string &directory) = 0;
    // Writes the list file from the marks of the catalogue browser: a ListFileResult.
    virtual int writeMarkedNames() = 0;
    // What the marks take in: the files and their total size, what an extraction writes.
    virtual MarkedSummary markedSummary() = 0;
    // The room left on the file system of `directory` (jobs/FreeSpace.h), or nothing when it
    // cannot be told.
    virtual std::optional<FileSystemRoom> fileSystemRoom(const std::string &directory) = 0;
    // What the marks take on a file system of `blockSize` (jobs/FreeSpace.h).
    virtual SpaceNeed markedSpaceNeed(std::uint64_t blockSize) = 0;
    // The errno value that writing into `directory` would fail with, or 0 (jobs/TargetFolder.h).
    virtual int folderWriteError(const std::string &directory) = 0;
    // How many of the marked files exist in `directory` already (jobs/TargetFolder.h).
    virtual std::uint64_t existingMarkedFiles(const std::string &directory) = 0;
    // Asks `question` in a question box owned by the window, No the default: true when the user
    // answers Yes.
    virtual bool confirm(const QString &question) = 0;
    // Asks `question` about the marked files already there, with Replace, Keep existing, Keep
    // newer and Cancel, the default.
    virtual ExistingFiles askAboutExistingFiles(const QString &question) = 0;
    // Enables and disables the controls to match jobPhase and stopRequested.
    virtual void showJobPhase() = 0;
    // A message box owned by the window, shown until the user closes it; `informativeText`, when
    // there is one, below the text.
    virtual void showMessage(const QString &text, IMessageBox::Style style, const QString &informativeText = {}) = 0;
    // The session has ended and its output is read: the progress's clock stops, and the member the
    // archiver named last counts as done when `lastMemberDone`: when the archiver ran to its end,
    // not when a stop or a fatal failure ended it while it may have worked on that member.
    virtual void finishProgress(bool lastMemberDone) = 0;
    // The progress of the job whose session has ended: its final figures.
    virtual ProgressSnapshot finalProgress() = 0;

    // Start prepareJob on the starter thread, runJob on the job thread and captureOutput on the
    // reader thread: 0, or the errno value when the thread could not be started.
    virtual int startStarterThread() = 0;
    virtual int startJobThread() = 0;
    virtual int startReaderThread() = 0;
    // Asks the reader to take what the pipe holds and end, and waits until it has.
    virtual void stopReaderThread() = 0;

    // Closes the window; its close request decides.
    virtual void closeWindow() = 0;
    // Takes away the window's own way to be closed while a close waits for the job.
    virtual void disableCloseItem() = 0;

protected:
    ~JobWindow() = default;
};
