#include "app/MainWindow.h"

#include "app/Help.h"
#include "app/RememberedState.h"
#include "app/StartSummary.h"
#include "app/Startup.h"
#include "browser/CatalogueFileDialog.h"
#include "browser/DifferenceTable.h"
#include "browser/MarkCounts.h"
#include "jobs/ArchiveChoice.h"
#include "jobs/FreeSpace.h"
#include "jobs/Job.h"
#include "jobs/ListFile.h"
#include "jobs/OptionsDialog.h"
#include "jobs/OutputCapture.h"
#include "jobs/OutputLineMarker.h"
#include "jobs/TargetFolder.h"
#include "platform/IResourceLibrary.h"
#include "platform/UiThread.h"
#include "platform/system/ProgramDirectory.h"
#include "settings/Settings.h"

#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QTreeView>
#include <QWindow>

#include <cstdlib>
#include <filesystem>
#include <sys/stat.h>

namespace {

// The controls of template 100.
constexpr int startButtonId = 1;
constexpr int stopButtonId = 2;
constexpr int helpButtonId = 3;
constexpr int catalogueButtonId = 101;
constexpr int outputListId = 102;
constexpr int directoryFieldId = 103;
constexpr int optionsButtonId = 104;
constexpr int browseButtonId = 105;
constexpr int markedTextId = 106;
constexpr int progressBarId = 107;
constexpr int progressTextId = 108;
constexpr int archiveFieldId = 109;
constexpr int archiveBrowseButtonId = 110;

constexpr int startCommand = startButtonId;
constexpr int stopCommand = stopButtonId;
constexpr int catalogueCommand = catalogueButtonId;
constexpr int optionsCommand = optionsButtonId;
constexpr int browseCommand = browseButtonId;
constexpr int archiveBrowseCommand = archiveBrowseButtonId;

const QString programTitle = QStringLiteral("Kobrant");
// What the empty output list says: the first step of every restore.
constexpr int firstStepString = 500;
constexpr int folderDialogTitleString = 501;

constexpr int extractCaptionString = 411;
constexpr int compareCaptionString = 412;
constexpr int replaceString = 456;
constexpr int keepExistingString = 457;
constexpr int keepNewerString = 458;
constexpr int unusedMarksString = 684;
constexpr int titleOfArchiveString = 601;
constexpr int archiveDialogCaptionString = 602;

// What the controls show in each phase of a job.
struct ControlStates
{
    bool start;
    bool catalogue;
    bool stop;
    bool options;
    bool directoryField;
    bool browse;
};

ControlStates controlStatesFor(JobPhase phase, bool stopUnderWay, bool somethingMarked)
{
    if (phase == JobPhase::idle)
        return {somethingMarked, true, false, true, true, true};
    return {false, false, phase == JobPhase::running && !stopUnderWay, false, false, false};
}

QString showFolderDialog(QWidget *owner, const QString &start)
{
    return QFileDialog::getExistingDirectory(owner, IResourceLibrary::loadString(folderDialogTitleString), start);
}

// Qt's open-file dialog for the archive, started on the file the field names or in its folder.
std::optional<std::string> showArchiveDialog(QWidget *owner, const std::string &start)
{
    QFileDialog dialog(owner, IResourceLibrary::loadString(archiveDialogCaptionString));
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    const QFileInfo field(QFile::decodeName(QByteArray::fromStdString(start)));
    dialog.setDirectory(field.absolutePath());
    if (field.isFile())
        dialog.selectFile(field.absoluteFilePath());
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return QFile::encodeName(dialog.selectedFiles().constFirst()).toStdString();
}

// How the title names an archive: a device by its whole path, which says more than "nst0"; a
// file by its name.
std::string archiveTitleName(const std::string &archive)
{
    if (archive.starts_with("/dev/"))
        return archive;
    return std::filesystem::path(archive).filename().string();
}

// Gives `window` the size and place kept for it, on the screen that shows its centre (the primary
// screen when none does) and made smaller where that screen is smaller.
void placeAsRemembered(IFrameWindow &window, const WindowPlace &place)
{
    window.widget()->resize(place.width, place.height);
    window.moveTo({place.x, place.y});
}

WindowPlace placeOf(const IFrameWindow &window)
{
    const QRect place = window.geometry();
    return {place.x(), place.y(), place.width(), place.height()};
}

// The catalogue file dialog, started from the folder of the last catalogue where the options'
// mask names no folder of its own.
std::optional<std::string> showRememberingCatalogueDialog(QWidget *owner, const std::string &mask)
{
    return showCatalogueFileDialog(owner, catalogueDialogStart(mask, rememberedState.catalogueFolder));
}

// The size of the archive `path` when it is a regular file, for the share of it read; else 0.
std::uint64_t archiveFileSize(const std::string &path)
{
    struct stat status
    {};
    if (::stat(path.c_str(), &status) != 0 || !S_ISREG(status.st_mode))
        return 0;
    return static_cast<std::uint64_t>(status.st_size);
}

} // namespace

QString startButtonCaption()
{
    return IResourceLibrary::loadString(settings.compare != 0 ? compareCaptionString : extractCaptionString);
}

QString mainWindowTitle(const std::string &catalogueFile, const std::string &archive)
{
    if (catalogueFile.empty())
        return programTitle;
    QString shown = QString::fromLocal8Bit(std::filesystem::path(catalogueFile).filename().string());
    if (!archive.empty())
        shown = IResourceLibrary::loadString(titleOfArchiveString)
                    .arg(shown, QString::fromLocal8Bit(archiveTitleName(archive)));
    return shown + QStringLiteral(" - ") + programTitle;
}

MainWindow::MainWindow(int templateId)
    : IFrameWindow(templateId), switchHandle(addWindowListEntry("Kobrant", 0)),
      outputLines(control<QListView>(outputListId)), startButton(*this, startButtonId),
      catalogueButton(*this, catalogueButtonId), stopButton(*this, stopButtonId), optionsButton(*this, optionsButtonId),
      helpButton(*this, helpButtonId), directoryField(*this, directoryFieldId), browseButton(*this, browseButtonId),
      archiveField(*this, archiveFieldId), archiveBrowseButton(*this, archiveBrowseButtonId),
      markedText(*this, markedTextId), folderChooser(showFolderDialog), archiveChooser(showArchiveDialog),
      freeSpaceProbe(fileSystemRoomAt), writeProbe(::folderWriteError), jobProgress(catalogueMemberBytes),
      progressView(jobProgress, *control<QProgressBar>(progressBarId), *control<QLabel>(progressTextId)), browser(*this)
{
    widget()->setWindowIcon(QApplication::windowIcon());
    outputLines.setPlaceholderText(IResourceLibrary::loadString(firstStepString));
    auto *summaryLabel = control<QLabel>(markedTextId);
    summaryToolTip = summaryLabel->toolTip();
    summaryLabel->installEventFilter(this);
    connect(directoryField.widget(), &QLineEdit::returnPressed, this, &MainWindow::startFromDirectoryField);
    browser.fileChooser = showRememberingCatalogueDialog;
    // The browser lists, reads from tape and checks against the archive of the archive field, and
    // an archive it has listed becomes the field's.
    browser.archiveSource = [this] { return archiveField.bytes(); };
    browser.archiveChosen = [this](const std::string &archive) { setArchive(archive); };
    connect(&browser, &CatalogueBrowser::loadFinished, this, [this] {
        showCatalogueInTitle();
        if (const std::string shown = browser.shownCatalogue(); !shown.empty())
            rememberedState.catalogueFolder = std::filesystem::path(shown).parent_path().string();
        rememberLoad();
        // A load that ran on after the browser closed decides which marks Start takes now.
        if (!browser.widget()->isVisible())
            takeMarksFromBrowser(summarizeMarks(browser.container));
    });
    connect(directoryField.widget(), &QLineEdit::textChanged, this, &MainWindow::showMarkedSummary);
    connect(archiveField.widget(), &QLineEdit::textChanged, this, &MainWindow::showCatalogueInTitle);
    connect(archiveField.widget(), &QLineEdit::returnPressed, this, &MainWindow::startFromDirectoryField);
    if (rememberedState.mainWindow)
        placeAsRemembered(*this, *rememberedState.mainWindow);
    else
        centreOnDesktop(*this);
    QHeaderView *columns = browser.container.widget()->header();
    const auto &widths = rememberedState.browserColumnWidths;
    for (int column = 0; column < columns->count() && column < static_cast<int>(widths.size()); ++column) {
        // The name column fills what the others leave.
        if (columns->sectionResizeMode(column) == QHeaderView::Interactive)
            columns->resizeSection(column, widths[static_cast<std::size_t>(column)]);
    }
    browser.setRecentCatalogues(rememberedState.recentCatalogues);
    startButton.setText(startButtonCaption());
    showJobPhase();
    directoryField.setBytes(settings.workingDirectory);
    archiveField.setBytes(!rememberedState.archive.empty() ? rememberedState.archive
                                                           : tapeVariableArchive(std::getenv("TAPE")));
    outputLines.setLineMarker(outputLineMarker());
    helpWindow = setUpHelp(*this);
    if (helpAvailable == 0)
        helpButton.disable();
    show();
    setFocus();
}

MainWindow::~MainWindow()
{
    // The browser goes after this body, and a load it stops then still ends: the title stays.
    disconnect(&browser, nullptr, this, nullptr);
    removeWindowListEntry(switchHandle);
}

void MainWindow::openCatalogueAtStart(const std::string &fileName)
{
    QTimer::singleShot(0, this, [this, fileName] {
        browser.load(fileName);
        showCatalogueBrowser();
    });
}

bool MainWindow::handleCommand(int commandId)
{
    switch (commandId) {
    case startCommand:
        startJob(*this, jobInputs());
        return true;
    case stopCommand:
        stopJob(*this);
        return true;
    case catalogueCommand:
        showCatalogueBrowser();
        return true;
    case optionsCommand:
        showOptionsDialog();
        return true;
    case browseCommand:
        chooseDirectory();
        return true;
    case archiveBrowseCommand:
        chooseArchive();
        return true;
    default:
        return false;
    }
}

JobInputs MainWindow::jobInputs()
{
    return {.options = settings,
            .directory = directoryField.bytes(),
            .archive = archiveField.bytes(),
            .catalogueFile = catalogueFileName,
            .programFolder = programDirectory,
            .differences = &compareDifferences(),
            .progress = &jobProgress};
}

void MainWindow::showCatalogueBrowser()
{
    if (!browserShown && rememberedState.browserWindow)
        placeAsRemembered(browser, *rememberedState.browserWindow);
    else
        centreOver(browser, geometry());
    browserShown = true;
    browser.setFocus();
    browser.showModally();
    // While a load runs on in the closed browser its tree is no one's to start a job with.
    if (browser.isLoading()) {
        somethingMarked = false;
        marks = MarkedSummary{};
        showMarkedSummary();
        showJobPhase();
        return;
    }
    takeMarksFromBrowser(browser.markedSummary());
}

void MainWindow::takeMarksFromBrowser(const MarkedSummary &summary)
{
    somethingMarked = markedDirectoryCount != 0 || markedFileCount != 0;
    marks = summary;
    showMarkedSummary();
    showJobPhase();
}

void MainWindow::showOptionsDialog()
{
    // A Save in the dialog stores the directory that the field shows.
    settings.workingDirectory = directoryField.bytes();
    {
        OptionsDialog dialog(*this);
        dialog.showModally();
    }
    startButton.setText(startButtonCaption());
    showMarkedSummary();
}

void MainWindow::chooseDirectory()
{
    const QString chosen = folderChooser(widget(), directoryField.text());
    if (!chosen.isEmpty())
        directoryField.setText(chosen);
}

void MainWindow::chooseArchive()
{
    if (const std::optional<std::string> chosen = archiveChooser(widget(), archiveField.bytes()))
        setArchive(*chosen);
}

void MainWindow::setArchive(const std::string &archive)
{
    archiveField.setBytes(archive);
    showCatalogueInTitle();
}

void MainWindow::rememberState()
{
    rememberedState.archive = archiveToName(archiveField.bytes(), std::getenv("TAPE"));
    rememberedState.mainWindow = placeOf(*this);
    // A browser never shown keeps what the last run left of it.
    if (!browserShown)
        return;
    rememberedState.browserWindow = placeOf(browser);
    const QHeaderView *columns = browser.container.widget()->header();
    rememberedState.browserColumnWidths.clear();
    for (int column = 0; column < columns->count(); ++column)
        rememberedState.browserColumnWidths.push_back(columns->sectionSize(column));
}

void MainWindow::rememberLoad()
{
    std::vector<RecentCatalogue> recent = browser.recentCatalogues();
    if (browser.lastLoadShowedTree()) {
        // Kept as absolute paths, which name the same files from wherever Kobrant starts next.
        const std::string archive = archiveField.bytes();
        recent = withRecentCatalogue(recent, {std::filesystem::absolute(browser.shownCatalogue()).string(),
                                              archive.empty() ? archive : std::filesystem::absolute(archive).string()});
    }
    rememberedState.recentCatalogues = recent;
    browser.setRecentCatalogues(recent);
}

void MainWindow::startFromDirectoryField()
{
    // Enter in the field presses the default button, which Start is while it may be used.
    if (startButton.isEnabled())
        startButton.widget()->click();
}

void MainWindow::showMarkedSummary()
{
    const bool compare = settings.compare != 0;
    const QString directory = directoryField.text();
    runOnUiThread([this, compare, &directory] {
        auto *label = control<QLabel>(markedTextId);
        const QString whole = startSummaryText(marks, compare, directory);
        label->setText(
            fittedStartSummary(marks, compare, directory, label->fontMetrics(), label->contentsRect().width()));
        label->setToolTip(whole.isEmpty() ? summaryToolTip : whole);
        label->setAccessibleDescription(whole);
        // The first step's hint goes once there is something to start.
        outputLines.setPlaceholderText(marks.empty() ? IResourceLibrary::loadString(firstStepString) : QString());
    });
}

bool MainWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == control<QLabel>(markedTextId) && event->type() == QEvent::Resize)
        showMarkedSummary();
    return IFrameWindow::eventFilter(watched, event);
}

void MainWindow::showCatalogueInTitle()
{
    widget()->setWindowTitle(mainWindowTitle(browser.shownCatalogue(), archiveField.bytes()));
}

bool MainWindow::closed()
{
    // The user's close with no job to wait for asks before marks that no job has used go; the
    // program's own close at the end of the session asks nothing.
    const bool asks = jobPhase == JobPhase::idle && closePending == 0 && !programIsEnding();
    if (asks && !mayLoseMarks())
        return true;
    return holdCloseForJob(*this);
}

bool MainWindow::mayLoseMarks()
{
    if (!somethingMarked || marks == marksOfLastJob)
        return true;
    return IMessageBox(widget()).ask(IResourceLibrary::loadString(unusedMarksString).arg(markedSummaryText(marks)));
}

void MainWindow::prepareJob()
{
    ::prepareJob(*this);
}

void MainWindow::runJob()
{
    ::runJob(*this);
}

void MainWindow::showDirectory(const std::string &directory)
{
    runOnUiThread([this, &directory] {
        settings.workingDirectory = directory;
        if (directoryField.bytes() != directory)
            directoryField.setBytes(directory);
    });
}

ListFileResult MainWindow::writeMarkedNames()
{
    ExpectedWork work;
    const ListFileResult result = writeListFile(browser, work);
    if (result == ListFileResult::written) {
        markedWork = work;
        runOnUiThread([this] { marksOfLastJob = marks; });
    }
    return result;
}

std::optional<FileSystemRoom> MainWindow::fileSystemRoom(const std::string &directory)
{
    return freeSpaceProbe(directory);
}

SystemResult<void> MainWindow::folderWriteError(const std::string &directory)
{
    return writeProbe(directory);
}

ExtractionMarks MainWindow::extractionMarks(const std::string &directory, std::uint64_t blockSize)
{
    // On the starter thread, as the list file: the walk takes each record's children on the
    // user-interface thread, which goes on serving the window meanwhile.
    return tallyExtractionMarks(browser.container, directory, blockSize);
}

bool MainWindow::confirm(const QString &question)
{
    bool yes = false;
    runOnUiThread([&] { yes = closePending == 0 && IMessageBox(widget()).ask(question); });
    return yes;
}

ExistingFiles MainWindow::askAboutExistingFiles(const QString &question)
{
    constexpr ExistingFiles answers[] = {ExistingFiles::replace, ExistingFiles::keepExisting, ExistingFiles::keepNewer};
    int chosen = -1;
    runOnUiThread([&] {
        if (closePending == 0)
            chosen = IMessageBox(widget()).choose(question, {IResourceLibrary::loadString(replaceString),
                                                             IResourceLibrary::loadString(keepExistingString),
                                                             IResourceLibrary::loadString(keepNewerString)});
    });
    return chosen >= 0 && chosen < 3 ? answers[chosen] : ExistingFiles::cancel;
}

void MainWindow::showJobPhase()
{
    // Worked out and shown on the user-interface thread, where the phase and the flags change:
    // whichever thread asks, the controls end up matching the latest of them.
    runOnUiThread([this] {
        const ControlStates states = controlStatesFor(jobPhase, stopRequested != 0, somethingMarked);
        startButton.enable(states.start);
        startButton.widget()->setDefault(states.start);
        catalogueButton.enable(states.catalogue);
        stopButton.enable(states.stop);
        optionsButton.enable(states.options);
        directoryField.enable(states.directoryField);
        browseButton.enable(states.browse);
        archiveField.enable(states.directoryField);
        archiveBrowseButton.enable(states.browse);
        progressView.showPhase(jobPhase);
    });
}

void MainWindow::showMessage(const QString &text, IMessageBox::Style style, const QString &informativeText)
{
    runOnUiThread([&] {
        if (closePending == 0)
            IMessageBox(widget()).show(text, style, informativeText);
    });
}

SystemResult<void> MainWindow::startStarterThread()
{
    return starterThread.restart([this](const IThread::StopSignal &) { prepareJob(); });
}

SystemResult<void> MainWindow::startJobThread()
{
    return jobThread.restart([this](const IThread::StopSignal &) { runJob(); });
}

SystemResult<void> MainWindow::startReaderThread(const JobInputs &job)
{
    job.progress->start(markedWork, job.options.verbose != 0, JobProgress::Clock::now(), archiveFileSize(job.archive));
    return readerThread.restart(
        [this, &job](const IThread::StopSignal &stop) { ::captureOutput(*this, pipeReadHandle, stop, job); });
}

void MainWindow::stopReaderThread()
{
    readerThread.stop();
}

void MainWindow::closeWindow()
{
    close();
}

void MainWindow::disableCloseItem()
{
    // The window manager's close button stands in for the system menu's Close item, where the
    // manager honours the hint. The native window takes the change in place: the widget's own
    // setWindowFlag would hide the window to make it anew.
    runOnUiThread([this] {
        if (QWindow *native = widget()->windowHandle())
            native->setFlag(Qt::WindowCloseButtonHint, false);
    });
}
