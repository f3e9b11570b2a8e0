#include "browser/CatalogueBrowser.h"

#include "browser/CatalogueDrop.h"
#include "browser/CatalogueFileBuffer.h"
#include "browser/CatalogueFileDialog.h"
#include "browser/DifferenceTable.h"
#include "browser/EntryText.h"
#include "browser/MarkCounts.h"
#include "browser/TopLevelFill.h"
#include "catalogue/Catalogue.h"
#include "catalogue/ListingParser.h"
#include "platform/IMessageBox.h"
#include "platform/IResourceLibrary.h"
#include "platform/UiThread.h"
#include "settings/Settings.h"

#include <QAbstractItemModel>
#include <QAction>
#include <QDropEvent>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QTreeView>

#include <cstdlib>
#include <istream>

namespace {

constexpr int browserTemplate = 300;
constexpr int closeButtonId = 1;
constexpr int containerId = 301;
constexpr int loadButtonId = 302;
constexpr int loadingTextId = 303;
constexpr int markedTextId = 308;
constexpr int skippedTextId = 311;
constexpr int listingProgressId = 630;
constexpr int misfitTextId = 631;
constexpr int relistButtonId = 632;
constexpr int tapeButtonId = 633;
constexpr int listingTextId = 634;
constexpr int recentButtonId = 690;

constexpr int closeCommand = 1;
constexpr int loadCommand = 302;
constexpr int markFoundCommand = 306;
constexpr int saveMarksCommand = 320;
constexpr int loadMarksCommand = 321;
constexpr int relistCommand = 632;
constexpr int tapeCommand = 633;

constexpr int noCatalogueString = 406;
constexpr int cannotOpenString = 409;
constexpr int browserTitleString = 417;
constexpr int notACatalogueString = 420;
constexpr int oneLineSkippedString = 421;
constexpr int linesSkippedString = 422;
constexpr int cancelLoadString = 470;
constexpr int recentEntryString = 690;

// Empties the catalogue and gives its old tree to the caller. The tree is handed over on the
// user-interface thread, which reads it while the user opens branches; the caller frees it,
// which for a large catalogue takes a while, once the new one is shown.
CatalogueDirectory takeCatalogue()
{
    CatalogueDirectory old;
    runOnUiThread([&old] { std::swap(old, catalogueRoot); });
    return old;
}

bool anythingMarked()
{
    return markedDirectoryCount > 0 || markedFileCount > 0;
}

std::string tapeOfEnvironment()
{
    const char *tape = std::getenv("TAPE");
    return tape != nullptr && tape[0] != '\0' ? tape : "/dev/nst0";
}

} // namespace

CatalogueBrowser::CatalogueBrowser(IFrameWindow &owner)
    : IFrameWindow(browserTemplate, &owner), fileChooser(showCatalogueFileDialog), container(*this, containerId),
      closeButton(*this, closeButtonId), loadButton(*this, loadButtonId), loadingText(*this, loadingTextId),
      browserTitle(*this, IResourceLibrary::loadString(browserTitleString),
                   IResourceLibrary::loadString(noCatalogueString)),
      search(*this, container), markedText(*this, markedTextId), skippedText(*this, skippedTextId),
      differencesView(*this, container), savedMarks(*this, container), tapeButton(*this, tapeButtonId),
      listingText(*this, listingTextId), misfitText(*this, misfitTextId), relistButton(*this, relistButtonId),
      recentButton(*this, recentButtonId),
      catalogueMaker(*this, *control<QProgressBar>(listingProgressId), listingText), fitCheck(misfitText, relistButton),
      listingPreview(*container.widget())
{
    archiveSource = tapeOfEnvironment;
    archiveChosen = [](const std::string &) {};
    connect(this, &CatalogueBrowser::loadFinished, this, [this] { checkFit(); });
    loadButtonText = loadButton.text();
    widget()->setAcceptDrops(true);
    summaryTimer.setSingleShot(true);
    summaryTimer.setInterval(0);
    connect(&summaryTimer, &QTimer::timeout, this, [this] { markedSummary(); });
    // A mark changes a record's icon; a load deletes every record.
    QAbstractItemModel *model = container.widget()->model();
    connect(model, &QAbstractItemModel::dataChanged, &summaryTimer, qOverload<>(&QTimer::start));
    connect(model, &QAbstractItemModel::modelReset, &summaryTimer, qOverload<>(&QTimer::start));
    auto *recentMenu = new QMenu(recentButton.widget());
    recentMenu->setToolTipsVisible(true);
    recentButton.widget()->setMenu(recentMenu);
    recentButton.disable();
    loadingText.hide();
    skippedText.hide();
    markedFileCount = 0;
    markedDirectoryCount = 0;
}

CatalogueBrowser::~CatalogueBrowser()
{
    search.stop();
    fitCheck.clear();
    stopLoad();
}

MarkedSummary CatalogueBrowser::markedSummary()
{
    const MarkedSummary summary = isLoading() ? MarkedSummary{} : summarizeMarks(container);
    markedText.setText(markedSummaryText(summary));
    savedMarks.enableFor(!shownFile.empty(), anythingMarked(), isLoading());
    return summary;
}

void CatalogueBrowser::stopLoad()
{
    // A load still running calls controls, which wait for this thread: the stop serves those
    // calls until the load has ended.
    stopServingUiCalls(loaderThread);
}

bool CatalogueBrowser::handleCommand(int commandId)
{
    switch (commandId) {
    case closeCommand:
        search.stop();
        dismiss(0);
        return true;
    case loadCommand:
        if (loadButtonCancels)
            stopLoad();
        else
            chooseAndLoad();
        return true;
    case markFoundCommand:
        search.markAllFound();
        return true;
    case saveMarksCommand:
        savedMarks.save(shownFile);
        return true;
    case loadMarksCommand:
        savedMarks.load(shownFile);
        return true;
    case relistCommand:
        listArchive(fitCheck.misfitArchive());
        return true;
    case tapeCommand:
        startLoader([this, device = archiveSource()](const IThread::StopSignal &stop) {
            loadListing(device, stop, [&](const ArchiveCatalogueMaker::Reader &read) {
                return catalogueMaker.readTape(device, stop, read);
            });
        });
        return true;
    default:
        return false;
    }
}

bool CatalogueBrowser::closed()
{
    search.stop();
    dismiss(0);
    return true;
}

bool CatalogueBrowser::eventFilter(QObject *watched, QEvent *event)
{
    const bool drag = event->type() == QEvent::DragEnter || event->type() == QEvent::DragMove;
    if (watched != widget() || (!drag && event->type() != QEvent::Drop))
        return IFrameWindow::eventFilter(watched, event);
    // A drop is taken when the load button would load: never while a load runs.
    auto *drop = static_cast<QDropEvent *>(event);
    const std::optional<std::string> fileName = droppedCatalogueFile(drop->mimeData());
    if (!fileName || loadButtonCancels) {
        drop->ignore();
        return true;
    }
    drop->acceptProposedAction();
    if (!drag)
        load(*fileName);
    return true;
}

void CatalogueBrowser::chooseAndLoad()
{
    const std::optional<std::string> chosen = fileChooser(widget(), settings.catalogueMask);
    if (chosen)
        load(*chosen);
}

void CatalogueBrowser::load(const std::string &fileName)
{
    loadOf(fileName, std::nullopt);
}

void CatalogueBrowser::loadOf(const std::string &fileName, const std::optional<std::string> &archive)
{
    startLoader([this, fileName, archive](const IThread::StopSignal &stop) {
        runOnUiThread([this, &archive] { archiveOfLoad = archive; });
        loadCatalogue(fileName, stop);
    });
}

void CatalogueBrowser::setRecentCatalogues(const std::vector<RecentCatalogue> &entries)
{
    recent = entries;
    fillRecentMenu();
    recentButton.enable(!recent.empty() && !loadButtonCancels);
}

void CatalogueBrowser::fillRecentMenu()
{
    QMenu *menu = recentButton.widget()->menu();
    menu->clear();
    const QString entryText = IResourceLibrary::loadString(recentEntryString);
    for (const RecentCatalogue &entry : recent) {
        // A name's & would be taken for a mnemonic.
        QAction *action = menu->addAction(recentCatalogueText(entry, entryText).replace(u'&', QStringLiteral("&&")));
        action->setToolTip(recentCatalogueToolTip(entry, entryText));
        action->setStatusTip(action->toolTip());
        connect(action, &QAction::triggered, this, [this, entry] { loadOf(entry.catalogue, entry.archive); });
    }
}

void CatalogueBrowser::listArchive(const std::string &archivePath)
{
    startLoader([this, archivePath](const IThread::StopSignal &stop) {
        loadListing(archivePath, stop, [&](const ArchiveCatalogueMaker::Reader &read) {
            return catalogueMaker.list(archivePath, stop, read);
        });
    });
}

void CatalogueBrowser::startLoader(const IThread::Function &run)
{
    fitCheck.clear();
    tapeButton.disable();
    // The run of the load before may not have returned yet, and may still call a control: the
    // stop serves those calls while it waits. The button says Cancel once the run before has
    // said its last; the new run's calls wait until this one has returned.
    loaderThread.restart(run, stopServingUiCalls);
    showLoadButtonAsCancel(true);
}

void CatalogueBrowser::showLoadButtonAsCancel(bool cancel)
{
    loadButtonCancels = cancel;
    recentButton.enable(!cancel && !recent.empty());
    loadButton.setText(cancel ? IResourceLibrary::loadString(cancelLoadString) : loadButtonText);
}

void CatalogueBrowser::loadCatalogue(const std::string &fileName, const IThread::StopSignal &stop)
{
    if (ArchiveCatalogueMaker::isArchive(fileName))
        loadListing(fileName, stop, [&](const ArchiveCatalogueMaker::Reader &read) {
            return catalogueMaker.offerListing(fileName, stop, read);
        });
    else
        loadCatalogueFile(fileName, stop);
}

void CatalogueBrowser::loadListing(const std::string &archive, const IThread::StopSignal &stop,
                                   const std::function<bool(const ArchiveCatalogueMaker::Reader &)> &list)
{
    bool read = false;
    runOnUiThread([this, &archive] {
        shownIsListed = true;
        archiveOfLoad = archive;
    });
    list([&](const std::string &catalogue, std::streambuf &listing, const std::function<bool()> &listed) {
        read = true;
        return readCatalogue(catalogue, listing, stop, listed, &listingPreview);
    });
    // A listing declined or never started ends the load here.
    if (!read)
        announceLoad(nullptr);
    runOnUiThread([this] { shownIsListed = false; });
}

void CatalogueBrowser::checkFit()
{
    tapeButton.enable();
    if (!shownFile.empty() && !shownIsListed)
        fitCheck.start(shownFile, archiveSource());
}

bool CatalogueBrowser::loadCatalogueFile(const std::string &fileName, const IThread::StopSignal &stop)
{
    CatalogueFileBuffer file(stop);
    if (const SystemResult<void> opened = file.open(fileName); !opened.succeeded()) {
        runOnUiThread([this, &fileName] { setRecentCatalogues(withoutRecentCatalogue(recent, fileName)); });
        announceLoad(nullptr);
        reportUnopenable(fileName, opened.error);
        return false;
    }
    return readCatalogue(fileName, file, stop, [] { return true; });
}

bool CatalogueBrowser::readCatalogue(const std::string &fileName, std::streambuf &file, const IThread::StopSignal &stop,
                                     const std::function<bool()> &complete, ListingPreview *preview)
{
    // The catalogue leaves catalogueRoot once the parser knows the file for a catalogue, and the
    // records, which name its entries by path, stay until the new one is read whole: a file that
    // is none, a read that looks endless and a cancel put it back and leave them as they were.
    // Whichever catalogue is not kept is freed once the tree is shown again.
    CatalogueDirectory kept;
    bool filing = false;
    CatalogueReading reading;
    {
        std::istream input(&file);
        reading = parseCatalogue(
            input,
            [&] {
                runOnUiThread([this] {
                    savedMarks.finish();
                    savedMarks.enableFor(false, false, true);
                });
                search.suspend();
                kept = takeCatalogue();
                filing = true;
                enterLoadingState(fileName);
            },
            readLimits, preview);
    }
    // A read that ended as no catalogue leaves its directories there.
    if (preview != nullptr)
        preview->discard();
    const bool whole = complete();
    if (!reading.isCatalogue || !whole || stop.isRequested()) {
        if (filing) {
            restoreCatalogue(kept);
            leaveLoadingState();
        }
        announceLoad(nullptr);
        // A load stopped was cancelled, replaced or ended by the user: nothing to say; an input
        // that did not end whole is reported by what made it.
        if (whole && !stop.isRequested())
            reportNoCatalogue(fileName);
        return false;
    }
    replaceTree();
    fillTopLevel(container);
    showSkippedLines(fileName, reading.skippedLines);
    announceLoad(&fileName);
    leaveLoadingState();
    // The next step is to browse what was loaded: the keyboard goes from the load button, which
    // kept it while it was Cancel, to the tree.
    runOnUiThread([this] {
        if (loadButton.widget()->hasFocus())
            container.widget()->setFocus(Qt::OtherFocusReason);
    });
    return true;
}

void CatalogueBrowser::enterLoadingState(const std::string &fileName)
{
    closeButton.disable();
    browserTitle.setViewText(QString::fromLocal8Bit(fileName));
    loadingText.show();
    container.hide();
    container.disableRefresh();
}

void CatalogueBrowser::restoreCatalogue(CatalogueDirectory &kept)
{
    runOnUiThread([this, &kept] {
        std::swap(kept, catalogueRoot);
        browserTitle.setViewText(shownFile.empty() ? IResourceLibrary::loadString(noCatalogueString)
                                                   : QString::fromLocal8Bit(shownFile));
    });
}

void CatalogueBrowser::replaceTree()
{
    runOnUiThread([] { compareDifferences().clear(); });
    container.deleteAllObjects();
    markedFileCount = 0;
    markedDirectoryCount = 0;
}

void CatalogueBrowser::announceLoad(const std::string *shown)
{
    runOnUiThread([this, shown] {
        if (shown != nullptr) {
            shownFile = *shown;
            catalogueFileName = *shown;
            // The archive goes to its field before the catalogue is checked against it.
            if (archiveOfLoad)
                archiveChosen(*archiveOfLoad);
        }
        lastLoadShown = shown != nullptr;
        archiveOfLoad.reset();
        showLoadButtonAsCancel(false);
        savedMarks.enableFor(!shownFile.empty(), anythingMarked(), false);
        emit loadFinished();
    });
}

void CatalogueBrowser::showSkippedLines(const std::string &fileName, std::size_t skipped)
{
    if (skipped == 0) {
        skippedText.hide();
        return;
    }
    const QString file = QString::fromLocal8Bit(fileName);
    skippedText.setText(
        skipped == 1 ? IResourceLibrary::loadString(oneLineSkippedString).arg(file)
                     : IResourceLibrary::loadString(linesSkippedString).arg(withThousandsSeparators(skipped), file));
    skippedText.show();
}

void CatalogueBrowser::leaveLoadingState()
{
    container.enableRefresh();
    container.show();
    // The text goes before the buttons come back: once they are, this run touches no control.
    loadingText.hide();
    search.resume();
    closeButton.enable();
}

void CatalogueBrowser::reportUnopenable(const std::string &fileName, int failure)
{
    IMessageBox(widget()).show(IResourceLibrary::loadFailureString(cannotOpenString, fileName, failure),
                               IMessageBox::Style::error);
}

void CatalogueBrowser::reportNoCatalogue(const std::string &fileName)
{
    IMessageBox(widget()).show(IResourceLibrary::loadString(notACatalogueString).arg(QString::fromLocal8Bit(fileName)),
                               IMessageBox::Style::error);
}
