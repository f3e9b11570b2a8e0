#pragma once

#include "platform/IEntryField.h"
#include "platform/IListBox.h"
#include "platform/IPushButton.h"
#include "platform/IStaticText.h"
#include "platform/IThread.h"

#include <QObject>
#include <QTimer>

#include "catalogue/Catalogue.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

class BranchOpener;
class ICnrCtl;
class IFrameWindow;
class QListView;
class QShortcut;

// Find in the catalogue: the browser's search field, its list of results with their full paths,
// their count and the button that marks them all. A search walks the whole catalogue on
// searchThread, not only the branches opened so far, and hands its results to the list in
// batches as it goes. A result is the catalogue's entry, not its path: the list makes the path
// of a row when it shows it. Picking a result makes the records down to it as the user's
// openings would and opens them in the view in one layout, and puts the cursor on it; marking
// all of them does the same for every result, with one layout for all.
//
// The run only reads the catalogue and never waits for the user-interface thread, so stopping
// it is safe from any thread. A load rewrites the catalogue: it suspends the search first, and
// resumes it when it is done.
class BrowserSearch : public QObject
{
    Q_OBJECT

public:
    BrowserSearch(IFrameWindow &browser, ICnrCtl &container);
    ~BrowserSearch() override;

    // Searches for the field's text now, stopping the search before. An empty text clears.
    void searchNow();
    // Stops a search still running; what it found stays.
    void stop();
    // Stops the search and empties the field and the results. User-interface thread.
    void clear();
    // Stops and clears the search and disables it until resume(); any thread.
    void suspend();
    void resume();
    void focusField();

    // Opens the tree down to result `row` and puts the cursor on its record.
    void pickResult(int row);
    // Marks every result as the user's toggles would; a result already marked, or inside a
    // marked directory, stays marked. The work goes in steps, between which the window answers,
    // and the tree shows it at the end; a stop, a new search or a clear finishes it at once.
    void markAllFound();
    bool isMarking() const { return marking != nullptr; }

    bool isSearching() const { return searchThread.isRunning(); }
    int resultCount() const { return static_cast<int>(found.size()); }

    IEntryField field;
    IListBox results;
    IPushButton markFoundButton;
    IStaticText countText;
    IThread searchThread;

private:
    void start(const std::string &text);
    void run(const std::string &text, std::uint64_t generation, const IThread::StopSignal &stop);
    void handOver(std::uint64_t generation, std::vector<CatalogueEntry> batch, bool last);
    // Takes the batches handed over into the results; user-interface thread.
    Q_INVOKABLE void takeBatches();
    void receive(std::uint64_t generation, const std::vector<CatalogueEntry> &batch, bool last);
    void forgetResults();
    // Marks results for a step's time, or all that are left when `toTheEnd`; the last step
    // shows the tree.
    void markStep(bool toTheEnd);
    void showCount();

    // The marking under way: its opener, and the results it has still to mark.
    std::unique_ptr<BranchOpener> marking;
    std::size_t nextToMark = 0;
    std::size_t markingEnd = 0;

    QListView *resultsView;
    ICnrCtl &container;
    QTimer typingDelay;
    QShortcut *clearShortcut = nullptr;
    // The results shown; the list shows each one's path as text.
    std::vector<CatalogueEntry> found;
    // Tells the batches of the current search from those of one stopped before.
    std::uint64_t generation = 0;
    enum class State { empty, running, done, stopped } state = State::empty;
    // Results on their way from a run to the user-interface thread. They go through a standard
    // mutex, not only Qt's event queue, so that ThreadSanitizer sees the order of the threads.
    struct Batch
    {
        std::uint64_t generation;
        std::vector<CatalogueEntry> entries;
        bool last;
    };
    std::mutex inboxMutex;
    std::vector<Batch> inbox;
    // Guards `allowed`, so that no search starts between a load's suspend() and its stop.
    std::mutex startControl;
    bool allowed = true;
};
