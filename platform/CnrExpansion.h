#pragma once

#include <QElapsedTimer>

#include <chrono>
#include <utility>
#include <vector>

class ICnrCtl;
class ICnrObj;

// Opens the branches of many records of a container, as ICnrCtl::expand() opens each, in parts
// that each keep the user-interface thread for about a given time, and without a layout of the
// whole tree, whose time grows with every row open.
//
// The view first takes in the records added and the branches below the top level as open, with
// its layout put off and then called off. Then each top-level record with a branch to open below
// it is closed, from the last one up, and opened again, from the first one down: the view lays
// out the rows of that record alone and moves only the few rows after it, which are closed still.
// The view is not drawn meanwhile; the last part draws it as it is then, scrolled as it was. A
// view that is not shown, or one with records to take in below a branch it has laid out, takes
// everything in at once and lays out the whole tree when it next draws.
//
// The records must be in top-down order, each one's parent open already or earlier in the list;
// a record whose branch the view does not show (ICnrCtl::isShown) stays as it is. One expansion
// of a container at a time; user-interface thread.
class CnrExpansion
{
public:
    CnrExpansion(ICnrCtl &container, std::vector<ICnrObj *> records);
    // Finishes what is left.
    ~CnrExpansion();
    CnrExpansion(const CnrExpansion &) = delete;
    CnrExpansion &operator=(const CnrExpansion &) = delete;

    // Goes on for about `budget`; true once every branch is open and the view shows it.
    bool step(std::chrono::milliseconds budget);
    // Does what is left at once.
    void finish();

private:
    enum class Phase { plan, announce, store, close, open, done };

    // Goes on until `budget` nanoseconds have passed, or to the end when it is negative.
    bool run(qint64 budget);
    bool timeIsUp() const;
    // Finds the top-level records to close and open again, from `next` on; true once done.
    bool plan();
    ICnrObj *parentOf(const ICnrObj *record) const;
    // The top-level record above `record`, or itself, and the one below it on the way down
    // (nullptr for a top-level record).
    std::pair<ICnrObj *, ICnrObj *> topOf(ICnrObj *record);
    // Tells the view of the records added; false when it must lay out the whole tree for them.
    bool announce();
    // Whether records wait to be announced below a branch that the view has laid out.
    bool newsBelowLaidOutBranch() const;
    // Stores branches as open from `next` on; true once all are.
    bool store();
    void takeAllInAtOnce();
    void end();

    ICnrCtl &container;
    std::vector<ICnrObj *> records;
    Phase phase = Phase::plan;
    QElapsedTimer clock;
    qint64 budgetNanoseconds = -1;
    std::size_t next = 0;
    // A branch that the view lays out in a go, with the branches stored as open below it.
    struct Opening
    {
        ICnrObj *record;
        // Where it lies: the row of its top-level record, and its own (-1 for a top-level one).
        int topRow;
        int row;
        // A top-level record open before, closed and opened again.
        bool reopens;
    };
    std::vector<Opening> openings;
    // The top-level records open before with branches to open below them, in the order of the tree.
    std::vector<ICnrObj *> openTops;
    // Which records are openings, not stored as open.
    std::vector<bool> opensAlone;
    // The record looked at last, its top-level record and the one below that, which the next
    // record most likely shares.
    ICnrObj *lastRecord = nullptr;
    ICnrObj *lastTop = nullptr;
    ICnrObj *lastSecond = nullptr;
    int scrollPosition = 0;
    // Whether the view is kept from drawing, and whether it drew before.
    bool updatesHeld = false;
    bool updatesWereEnabled = true;
};
