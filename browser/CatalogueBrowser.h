#pragma once

#include "browser/ArchiveCatalogueMaker.h"
#include "browser/BrowserSearch.h"
#include "browser/CatalogueContainer.h"
#include "browser/CatalogueFitCheck.h"
#include "browser/DifferencesView.h"
#include "browser/ListingPreview.h"
#include "browser/MarkedSummary.h"
#include "browser/RecentCatalogues.h"
#include "browser/SavedMarks.h"
#include "catalogue/CatalogueReadLimit.h"
#include "platform/IFrameWindow.h"
#include "platform/IPushButton.h"
#include "platform/IStaticText.h"
#include "platform/ITitle.h"
#include "platform/system/IThread.h"

#include <QTimer>

#include <functional>
#include <optional>
#include <string>
#include <vector>

struct CatalogueDirectory;

// The catalogue browser: the catalogue of an archive as a tree, in which the user marks the
// directories and files to restore. Made hidden with the main window, shown modally by it; a
// close hides it and keeps the tree, its open branches and its marks for the next showing.
//
// The load button picks a catalogue file and loads it on loaderThread; while the load runs it says
// Cancel, and pressing it stops the load within a read, which leaves the catalogue, the tree, its
// marks, the title and the catalogue file as they were. Once the file is known to be a catalogue,
// and until its tree is shown, the close button is disabled and the tree is hidden; the close
// request still hides the browser, and the load finishes into the hidden window. A file that
// cannot be opened or is no catalogue changes nothing but for its message box; a read that looks
// endless by readLimits (/dev/zero, a pipe that never ends) ends as one that is no catalogue. A
// catalogue file dropped onto the browser loads as one picked with the load button does. Below
// the tree the browser tells what the marks take in, worked out anew as they change, and how
// many lines of the catalogue shown were read past. A load suspends the search, which reads the
// catalogue that the load rewrites; closing the browser stops a search still running. A load
// that shows its tree clears the differences of the last compare: they were found for the
// catalogue before.
//
// A file picked or dropped whose first bytes are an archive's is not read as a catalogue: the
// browser offers to list it into its catalogue (ArchiveCatalogueMaker) on loaderThread, and
// reads the listing into the catalogue while the archiver writes it. Meanwhile the folders listed
// so far show in a tree of their own, which can be browsed but takes no marks (ListingPreview);
// the tree is shown once the archiver has ended well and the catalogue file is in place, as a
// load of that file shows it, and a listing that fails or is cancelled leaves the tree, its
// marks and the catalogue file as they were. The load button says
// Cancel all the while. Read catalogue from tape does
// the same for the tape archiveSource() names. After a load, the catalogue shown is checked
// against the archive that archiveSource() names (CatalogueFitCheck), which offers to list it
// anew when it does not fit.
//
// The Recent button's menu holds the catalogues that setRecentCatalogues gave; choosing one loads
// it as the load button does, and once its tree is shown tells archiveChosen the archive that
// was named for it. A catalogue file that cannot be opened leaves the list.
class CatalogueBrowser : public IFrameWindow
{
    Q_OBJECT

public:
    // What picks the catalogue file, given the owner window and the mask to start from: the
    // path chosen, or nothing on Cancel. Qt's file dialog unless a test answers it.
    using FileChooser = std::function<std::optional<std::string>(QWidget *owner, const std::string &mask)>;

    explicit CatalogueBrowser(IFrameWindow &owner);
    ~CatalogueBrowser() override;

    // Loads `fileName` on loaderThread; once its tree is shown it is the catalogue file
    // (catalogueFileName), which jobs hand to the archiver. A file that cannot be opened or is
    // no catalogue is reported in a message box and changes nothing.
    void load(const std::string &fileName);
    // The catalogue file whose tree the browser shows; empty when none is loaded. Read on the
    // user-interface thread.
    const std::string &shownCatalogue() const { return shownFile; }

    // Reads `fileName` into the catalogue and puts the top level into the container. Runs on
    // loaderThread. The old catalogue leaves catalogueRoot once the parser knows the file for a
    // catalogue; the old records and their marks go only once the new catalogue is read whole. A
    // stop, or a read that ends at readLimits, puts the old catalogue back.
    void loadCatalogue(const std::string &fileName, const IThread::StopSignal &stop);
    bool isLoading() const { return loaderThread.isRunning(); }

    // When a read is taken for an endless one; tests make them small.
    CatalogueReadLimits readLimits;

    // What the marks take in now, shown in the browser's summary text as well; nothing while a
    // load runs, which ends with nothing marked. User-interface thread only.
    MarkedSummary markedSummary();

    FileChooser fileChooser;
    // The archive that jobs read: a file or a tape device; the main window gives its archive
    // field's, and a browser of its own takes TAPE's value, else /dev/nst0.
    std::function<std::string()> archiveSource;
    // Told, on the user-interface thread, the archive whose catalogue the browser made and shows,
    // or the one a Recent entry names for its catalogue: once the tree is shown, before
    // loadFinished.
    std::function<void(const std::string &archive)> archiveChosen;

    // The Recent menu's entries, newest first; the button is disabled while there are none and
    // while a load runs.
    void setRecentCatalogues(const std::vector<RecentCatalogue> &recent);
    const std::vector<RecentCatalogue> &recentCatalogues() const { return recent; }
    // Whether the load that ended last showed its tree. User-interface thread.
    bool lastLoadShowedTree() const { return lastLoadShown; }

    // Lists the archive `archivePath` into its catalogue on loaderThread, without asking, and
    // loads that.
    void listArchive(const std::string &archivePath);

    IThread loaderThread;
    CatalogueContainer container;
    IPushButton closeButton;
    IPushButton loadButton;
    IStaticText loadingText;
    ITitle browserTitle;
    BrowserSearch search;
    IStaticText markedText;
    // Below the tree when the catalogue shown had lines that fit its layout nowhere: how many.
    IStaticText skippedText;
    DifferencesView differencesView;
    SavedMarks savedMarks;
    IPushButton tapeButton;
    // Above the listing's progress bar while an archive is listed: what and how far.
    IStaticText listingText;
    IStaticText misfitText;
    IPushButton relistButton;
    IPushButton recentButton;
    ArchiveCatalogueMaker catalogueMaker;
    CatalogueFitCheck fitCheck;
    // In place of the tree while an archive's listing is read: the folders listed so far.
    ListingPreview listingPreview;

signals:
    // A load has ended, with its tree shown or with its file refused (unopenable, or no
    // catalogue) and the tree before kept; on the user-interface thread, once shownCatalogue()
    // tells which.
    void loadFinished();

protected:
    bool handleCommand(int commandId) override;
    bool closed() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void chooseAndLoad();
    // Loads `fileName`; `archive`, when there is one, goes to archiveChosen once the tree is shown.
    void loadOf(const std::string &fileName, const std::optional<std::string> &archive);
    void fillRecentMenu();
    // Runs `run` on loaderThread, with the load button as Cancel.
    void startLoader(const IThread::Function &run);
    // Reads the catalogue file: true when its tree is shown.
    bool loadCatalogueFile(const std::string &fileName, const IThread::StopSignal &stop);
    // Reads the catalogue `fileName` from `file` and shows its tree, once `complete` has said that
    // the input ended whole (a listing: the archiver ended well and the file is in place); else
    // puts the catalogue before back. True when the tree is shown.
    // With a `preview`, the directories the read leaves show in it while the read goes on.
    bool readCatalogue(const std::string &fileName, std::streambuf &file, const IThread::StopSignal &stop,
                       const std::function<bool()> &complete, ListingPreview *preview = nullptr);
    // Loads the catalogue that `list` makes from `archive` while the archiver lists it, or, when
    // nothing was listed, ends the load.
    void loadListing(const std::string &archive, const IThread::StopSignal &stop,
                     const std::function<bool(const ArchiveCatalogueMaker::Reader &)> &list);
    void checkFit();
    void showLoadButtonAsCancel(bool cancel);
    void enterLoadingState(const std::string &fileName);
    // Puts back the catalogue that the load took away and the title that named it.
    void restoreCatalogue(CatalogueDirectory &kept);
    // Deletes the records of the catalogue before, with their marks and the differences found.
    void replaceTree();
    void leaveLoadingState();
    void reportUnopenable(const std::string &fileName, int failure);
    void reportNoCatalogue(const std::string &fileName);
    void showSkippedLines(const std::string &fileName, std::size_t skipped);
    void stopLoad();
    // The load has ended: with the tree of `shown`, which becomes the catalogue file, or, when
    // nullptr, with the tree, the marks and the catalogue file as they were.
    void announceLoad(const std::string *shown);

    std::string shownFile;
    // The load button's own text, and whether it says Cancel now; user-interface thread only.
    QString loadButtonText;
    bool loadButtonCancels = false;
    // The catalogue shown was just made from its archive, which it fits; user-interface thread.
    bool shownIsListed = false;
    // The archive of the catalogue the load reads, for archiveChosen; user-interface thread.
    std::optional<std::string> archiveOfLoad;
    bool lastLoadShown = false;
    std::vector<RecentCatalogue> recent;
    // Every change of a record's mark restarts it: the summary is worked out once the toggles of
    // one user action are done.
    QTimer summaryTimer;
};
