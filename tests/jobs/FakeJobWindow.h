#pragma once

#include "browser/CatalogueBrowser.h"
#include "jobs/ExpectedWork.h"
#include "jobs/ExtractionMarks.h"
#include "jobs/FreeSpace.h"
#include "jobs/Job.h"
#include "jobs/JobProgress.h"
#include "jobs/JobWindow.h"
#include "jobs/ListFile.h"
#include "jobs/OutputCapture.h"
#include "platform/IFrameWindow.h"
#include "platform/IListBox.h"
#include "platform/UiThread.h"
#include "platform/system/IThread.h"
#include "tests/support/TestApplication.h"

#include <QListView>
#include <QStringList>

#include <atomic>
#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

// A window for the job's code without the main window: an output list, the marks of a catalogue
// browser of its own, and answers the test chooses. It keeps what the job showed and asked, on
// the user-interface thread as the main window does, so that the test reads it there.
class FakeJobWindow final : public JobWindow
{
    // First: the widgets need the application.
    QApplication &application = ensureTestApplication();

public:
    struct Message
    {
        QString text;
        IMessageBox::Style style;
        QString informativeText;
    };

    IListBox &outputList() override { return list; }

    void showDirectory(const std::string &directory) override
    {
        runOnUiThread([this, &directory] { shownDirectory = directory; });
    }
    ListFileResult writeMarkedNames() override
    {
        ExpectedWork work;
        const ListFileResult result = writeListFile(browser, work);
        if (result == ListFileResult::written)
            markedWork = work;
        if (holdPreparing) {
            preparingHeld = true;
            while (!released)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return result;
    }
    std::optional<FileSystemRoom> fileSystemRoom(const std::string &) override { return room; }
    SystemResult<void> folderWriteError(const std::string &) override
    {
        return writeError == 0 ? SystemResult<void>::success() : SystemResult<void>::failure(writeError);
    }
    ExtractionMarks extractionMarks(const std::string &directory, std::uint64_t blockSize) override
    {
        return tallyExtractionMarks(browser.container, directory, blockSize);
    }
    bool confirm(const QString &question) override
    {
        runOnUiThread([this, &question] { questions.append(question); });
        return answerYes;
    }
    ExistingFiles askAboutExistingFiles(const QString &question) override
    {
        runOnUiThread([this, &question] { questions.append(question); });
        return existingFilesAnswer;
    }
    void showJobPhase() override
    {
        runOnUiThread([this] { phasesShown.push_back({jobPhase, stopRequested != 0}); });
    }
    void showMessage(const QString &text, IMessageBox::Style style, const QString &informativeText = {}) override
    {
        runOnUiThread([&] { messages.push_back({text, style, informativeText}); });
    }
    SystemResult<void> startStarterThread() override
    {
        return starterThread.start([this](const IThread::StopSignal &) { prepareJob(*this); });
    }
    SystemResult<void> startJobThread() override
    {
        return jobThread.start([this](const IThread::StopSignal &) { runJob(*this); });
    }
    SystemResult<void> startReaderThread(const JobInputs &job) override
    {
        job.progress->start(markedWork, job.options.verbose != 0, JobProgress::Clock::now());
        return readerThread.start(
            [this, &job](const IThread::StopSignal &stop) { captureOutput(*this, pipeReadHandle, stop, job); });
    }
    void stopReaderThread() override { readerThread.stop(); }
    void closeWindow() override { requestClose(); }
    void disableCloseItem() override { closeItemDisabled = true; }

    // What the window's own close request does: true when the window went.
    bool requestClose()
    {
        closed = !holdCloseForJob(*this);
        return closed;
    }

    // The job has returned to idle and its threads are gone.
    bool jobEnded() const { return jobPhase == JobPhase::idle && !starterThread.isRunning() && !jobThread.isRunning(); }

    QStringList lines() const
    {
        QStringList texts;
        for (int index = 0; index < list.count(); ++index)
            texts.append(list.itemText(index));
        return texts;
    }

    // The answers the test gives.
    std::optional<FileSystemRoom> room;
    int writeError = 0;
    bool answerYes = false;
    ExistingFiles existingFilesAnswer = ExistingFiles::cancel;
    // While set, the starter thread waits once the list file is written until `released`.
    std::atomic<bool> holdPreparing{false};
    std::atomic<bool> preparingHeld{false};
    std::atomic<bool> released{false};

    // What the job did with the window.
    struct Phase
    {
        JobPhase phase;
        bool stopping;
        bool operator==(const Phase &) const = default;
    };
    std::vector<Phase> phasesShown;
    std::string shownDirectory;
    QStringList questions;
    std::vector<Message> messages;
    bool closed = false;
    bool closeItemDisabled = false;

private:
    QListView view;
    IListBox list{&view};
    // The owner of the browser, whose marks the job takes.
    IFrameWindow owner{100};

public:
    CatalogueBrowser browser{owner};

private:
    ExpectedWork markedWork;
    // Declared last, so that they go first.
    IThread jobThread;
    IThread readerThread;
    IThread starterThread;
};
