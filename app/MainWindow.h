#pragma once

#include "app/JobProgressView.h"
#include "browser/CatalogueBrowser.h"
#include "jobs/ExpectedWork.h"
#include "jobs/JobProgress.h"
#include "jobs/JobWindow.h"
#include "platform/IEntryField.h"
#include "platform/IFrameWindow.h"
#include "platform/IHelpWindow.h"
#include "platform/IListBox.h"
#include "platform/IPushButton.h"
#include "platform/IStaticText.h"
#include "platform/system/IThread.h"
#include "platform/system/WindowList.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

// The window the program opens at start: the archiver's output, the directory in which the
// archiver runs, and the buttons that start and stop a job, open the catalogue browser and
// the options dialog, and give help. Its title names the catalogue the browser shows and its archive.
class MainWindow : public IFrameWindow, public JobWindow
{
    Q_OBJECT

public:
    // What picks the folder to restore into, given the owner window and the folder to start
    // from: the folder chosen, or an empty text on Cancel. Qt's folder dialog unless a test
    // answers it.
    using FolderChooser = std::function<QString(QWidget *owner, const QString &start)>;
    // What tells the room left on a folder's file system: jobs/FreeSpace.h unless a test answers.
    using FreeSpaceProbe = std::function<std::optional<FileSystemRoom>(const std::string &directory)>;
    // What tells whether this user may write into a folder: jobs/TargetFolder.h unless a test
    // answers, as the tests run as root, who may write anywhere.
    using WriteProbe = std::function<SystemResult<void>(const std::string &directory)>;
    // What picks the archive file, given the owner window and the archive field's bytes: the full
    // path chosen, or nothing on Cancel. Qt's file dialog unless a test answers it.
    using ArchiveChooser = std::function<std::optional<std::string>(QWidget *owner, const std::string &start)>;

    explicit MainWindow(int templateId);
    ~MainWindow() override;

    // Once the message loop runs: loads `fileName` into the browser and shows the browser, as
    // the catalogue button does. For a catalogue named on the command line.
    void openCatalogueAtStart(const std::string &fileName);

    // Puts `archive` (bytes, a file's path or a tape device) into the archive field, as a user
    // choosing it would: the next job reads it, and the title names it.
    void setArchive(const std::string &archive);

    // Puts what this window keeps for the next run into rememberedState (settings/RememberedState.h):
    // the archive when it is not the one TAPE names, its place, and once the browser has been shown
    // the browser's place and column widths. The folder of the last catalogue is kept there as each
    // load ends.
    void rememberState();

    // The archiver's output and the program's progress and error lines.
    IListBox &outputList() override { return outputLines; }

    // The job's steps, each on a thread of its own (jobs/Job.h, jobs/OutputCapture.h).
    void prepareJob();
    void runJob();

    // What the job's code uses of the window.
    void showDirectory(const std::string &directory) override;
    ListFileResult writeMarkedNames() override;
    std::optional<FileSystemRoom> fileSystemRoom(const std::string &directory) override;
    SystemResult<void> folderWriteError(const std::string &directory) override;
    ExtractionMarks extractionMarks(const std::string &directory, std::uint64_t blockSize) override;
    // While a close waits for the job (closePending), no box is shown and no question asked, so
    // that nothing holds the exit: a question takes its No or Cancel, and what a box would have
    // said stands in the output list. The test is made on the user-interface thread, where a close
    // request sets the flag, so that a close cannot slip in between the test and the box.
    bool confirm(const QString &question) override;
    ExistingFiles askAboutExistingFiles(const QString &question) override;
    void showJobPhase() override;
    void showMessage(const QString &text, IMessageBox::Style style, const QString &informativeText = {}) override;
    SystemResult<void> startStarterThread() override;
    SystemResult<void> startJobThread() override;
    SystemResult<void> startReaderThread(const JobInputs &job) override;
    void stopReaderThread() override;
    void closeWindow() override;
    void disableCloseItem() override;

    // The window's own entry in the window list.
    const SwitchHandle switchHandle;

    // The controls, declared in the order in which they are attached to the template's.
    IListBox outputLines;
    IPushButton startButton;
    IPushButton catalogueButton;
    IPushButton stopButton;
    IPushButton optionsButton;
    IPushButton helpButton;
    IEntryField directoryField;
    IPushButton browseButton;
    IEntryField archiveField;
    IPushButton archiveBrowseButton;
    IStaticText markedText;
    FolderChooser folderChooser;
    ArchiveChooser archiveChooser;
    FreeSpaceProbe freeSpaceProbe;
    WriteProbe writeProbe;
    // What the marks ask of the job, worked out with the list file; counted by the reader.
    ExpectedWork markedWork;
    JobProgress jobProgress;
    JobProgressView progressView;
    // Made hidden with the window and kept for its whole life, with its tree and marks.
    CatalogueBrowser browser;
    // Serves the help of this window and of the windows it owns; absent when there is no help.
    std::unique_ptr<IHelpWindow> helpWindow;

    // Declared last, so that they go first, while the controls they use still exist: the
    // starter, the reader, then the job. A close waits for the job, so none of them calls a
    // control any more by then.
    IThread jobThread;
    IThread readerThread;
    IThread starterThread;

protected:
    bool handleCommand(int commandId) override;
    bool closed() override;
    // Fits the summary beside Start to its label again whenever the label changes size.
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // What Start hands to the job: the options, the field and the tables as they are now.
    JobInputs jobInputs();
    void showCatalogueBrowser();
    // Start follows the browser's marks, which `summary` sums up.
    void takeMarksFromBrowser(const MarkedSummary &summary);
    void showOptionsDialog();
    void chooseDirectory();
    void chooseArchive();
    void startFromDirectoryField();
    void showCatalogueInTitle();
    void showMarkedSummary();
    // The Recent list after a load: the catalogue shown first, with the Archive field's archive,
    // when the load showed its tree; the browser's list, which drops a catalogue that cannot be
    // opened, else.
    void rememberLoad();
    // Whether the marks may go with the window: nothing is marked, a job has used the marks, or
    // the user says so.
    bool mayLoseMarks();

    // Whether the browser last closed with something marked, or a load that ran on after it closed
    // ended with something marked: Start may be used when no job runs.
    bool somethingMarked = false;
    // What the marks took in when the browser last closed, and when the last job started.
    MarkedSummary marks;
    MarkedSummary marksOfLastJob;
    // The summary's tool tip while nothing is marked, from the template.
    QString summaryToolTip;
    // Whether the browser has been shown: it goes to its remembered place the first time, over
    // this window after that, and only a shown browser's place is kept.
    bool browserShown = false;
};

// The caption of the Start button for the current settings: compare or extract.
QString startButtonCaption();

// The main window's title for the catalogue file shown and the archive it is read from: their
// names and the program's ("home.dir of home.tar - Kobrant"; a device whole, as in "home.dir of
// /dev/nst0 - Kobrant"), the catalogue's alone while the archive field is empty, or the program's
// alone while no catalogue is shown.
QString mainWindowTitle(const std::string &catalogueFile, const std::string &archive = {});
