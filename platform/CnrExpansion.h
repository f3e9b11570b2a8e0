#pragma once

#include <QElapsedTimer>

#include <chrono>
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
    ICnrObj *topOf(ICnrObj *record);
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
    // The top-level records with branches to open below them, in the order of the tree.
    std::vector<ICnrObj *> tops;
    // Whether each top was open, closed by the expansion and so is opened again.
    std::vector<bool> reopened;
    // The record looked at last and its top-level record, which the next one most likely shares.
    ICnrObj *lastRecord = nullptr;
    ICnrObj *lastTop = nullptr;
    int scrollPosition = 0;
    // Whether the view is kept from drawing, and whether it drew before.
    bool updatesHeld = false;
    bool updatesWereEnabled = true;
};
