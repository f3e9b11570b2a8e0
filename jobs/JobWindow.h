#pragma once

#include "jobs/ExistingFiles.h"
#include "jobs/ExtractionMarks.h"
#include "jobs/FreeSpace.h"
#include "jobs/JobInputs.h"
#include "jobs/ListFile.h"
#include "jobs/OutputWindow.h"
#include "platform/IMessageBox.h"
#include "platform/system/SystemResult.h"

#include <QString>

#include <cstdint>
#include <optional>
#include <string>

// What the job's code uses of the main window. The main window implements it; the job's code
// knows nothing else of it. Every operation may be called from any thread.
class JobWindow : public OutputWindow
{
public:
    // The job runs in `directory`, the full path of the folder its inputs named: the directory
    // field shows it, and the options keep it.
    virtual void showDirectory(const std::string &directory) = 0;
    // Writes the list file from the marks of the catalogue browser.
    virtual ListFileResult writeMarkedNames() = 0;
    // The room left on the file system of `directory` (jobs/FreeSpace.h), or nothing when it
    // cannot be told.
    virtual std::optional<FileSystemRoom> fileSystemRoom(const std::string &directory) = 0;
    // Whether writing into `directory` would fail, and with what (jobs/TargetFolder.h).
    virtual SystemResult<void> folderWriteError(const std::string &directory) = 0;
    // What the marks of the catalogue browser take for an extraction into `directory` on a file
    // system of `blockSize`, worked out anew in one walk of them (jobs/ExtractionMarks.h): the marks
    // may have changed since the browser last closed, by a load.
    virtual ExtractionMarks extractionMarks(const std::string &directory, std::uint64_t blockSize) = 0;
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

    // Start prepareJob on the starter thread, runJob on the job thread and captureOutput on the
    // reader thread for `job`, whose progress starts with it; they fail with the errno value when
    // the thread could not be started.
    virtual SystemResult<void> startStarterThread() = 0;
    virtual SystemResult<void> startJobThread() = 0;
    virtual SystemResult<void> startReaderThread(const JobInputs &job) = 0;
    // Asks the reader to take what the pipe holds and end, and waits until it has.
    virtual void stopReaderThread() = 0;

    // Closes the window; its close request decides.
    virtual void closeWindow() = 0;
    // Takes away the window's own way to be closed while a close waits for the job.
    virtual void disableCloseItem() = 0;

protected:
    ~JobWindow() = default;
};
