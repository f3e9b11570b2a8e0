#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

// Qt's headers first: moc cannot parse the standard headers that the catalogue's bring in before them.
#include "catalogue/Catalogue.h"

#include <functional>
#include <memory>

class BranchOpener;
class CnrExpansion;
class ICnrCtl;

// Marks entries of the catalogue as the user's toggles would: an entry already marked, or inside a
// marked directory, stays marked, and a marked directory is not opened. The work goes in steps on
// the user-interface thread, between which the window answers: first the marks, then the opening
// of the branches that lead to them (platform/CnrExpansion.h); the view shows the marks and the
// branches opened once the last step is done. Entries that come in the order of the tree cost the
// part of each path that differs from the one before. One run at a time.
class EntryMarker : public QObject
{
public:
    // Gives the next entry to mark; false when there are none left.
    using Source = std::function<bool(CatalogueEntry &entry)>;

    explicit EntryMarker(ICnrCtl &container);
    ~EntryMarker() override;

    // Starts marking what `source` gives; `done` is called once the tree shows the marks.
    void start(Source source, std::function<void()> done);
    // Marks what is left at once, shows it and ends the run; nothing when none runs.
    void finish();
    bool isRunning() const { return opener != nullptr; }

private:
    // Marks for a step's time, or to the end when `toTheEnd`; the last step shows the tree.
    void step(bool toTheEnd);

    ICnrCtl &container;
    std::unique_ptr<BranchOpener> opener;
    // The branches opened once the last entry is marked.
    std::unique_ptr<CnrExpansion> expansion;
    QTimer nextStep;
    QElapsedTimer sinceStep;
    bool deferred = false;
    Source source;
    std::function<void()> done;
};
