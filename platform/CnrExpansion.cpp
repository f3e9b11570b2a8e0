#include "platform/CnrExpansion.h"

#include "platform/ICnrCtl.h"
#include "platform/ICnrModel.h"
#include "platform/ViewLayout.h"

#include <QScrollBar>
#include <QSignalBlocker>
#include <QTreeView>

#include <algorithm>
#include <utility>

namespace {

// How many records are looked at between two looks at the clock.
constexpr std::size_t recordsBetweenLooks = 256;

} // namespace

CnrExpansion::CnrExpansion(ICnrCtl &container, std::vector<ICnrObj *> records)
    : container(container), records(std::move(records))
{}

CnrExpansion::~CnrExpansion()
{
    finish();
}

void CnrExpansion::finish()
{
    run(-1);
}

bool CnrExpansion::step(std::chrono::milliseconds budget)
{
    return run(std::chrono::duration_cast<std::chrono::nanoseconds>(budget).count());
}

bool CnrExpansion::timeIsUp() const
{
    return budgetNanoseconds >= 0 && clock.nsecsElapsed() >= budgetNanoseconds;
}

bool CnrExpansion::run(qint64 budget)
{
    if (phase == Phase::done)
        return true;
    clock.start();
    budgetNanoseconds = budget;
    QTreeView *view = container.view;
    ICnrModel &model = *container.model;
    container.linkQueued();
    // A layout put off meanwhile goes first: the rows the view keeps are the tree's then.
    ViewLayout::runPostponed(view);
    // The records added go into the view at the start of a part of their own.
    if (phase == Phase::plan) {
        if (plan())
            phase = Phase::announce;
        if (budget >= 0 || phase != Phase::announce)
            return phase == Phase::done;
    }
    if (phase == Phase::announce) {
        if (!announce())
            return true;
        phase = Phase::store;
    }
    if (phase == Phase::store && store()) {
        phase = Phase::close;
        next = openTops.size();
    }
    // Closed from the last one up, each top moves only the closed tops after it. Every part
    // closes or opens one at least. The view's listeners hear nothing of a top closed and opened
    // again.
    while (phase == Phase::close && next > 0) {
        const QModelIndex top = model.indexOf(openTops[--next]);
        if (view->isExpanded(top)) {
            const QSignalBlocker quiet(view);
            view->collapse(top);
        }
        if (timeIsUp())
            break;
    }
    if (phase == Phase::close && next == 0)
        phase = Phase::open;
    while (phase == Phase::open && next < openings.size()) {
        const Opening &opening = openings[next++];
        const QSignalBlocker quiet(opening.reopens ? view : nullptr);
        view->expand(model.indexOf(opening.record));
        if (timeIsUp())
            break;
    }
    if (phase == Phase::open && next == openings.size())
        end();
    return phase == Phase::done;
}

bool CnrExpansion::plan()
{
    QTreeView *view = container.view;
    const ICnrModel &model = *container.model;
    if (next == 0) {
        if (!view->isVisible()) {
            // The view lays itself out when it is shown.
            takeAllInAtOnce();
            return false;
        }
        scrollPosition = view->verticalScrollBar()->value();
        updatesWereEnabled = view->updatesEnabled();
        updatesHeld = true;
        view->setUpdatesEnabled(false);
        opensAlone.assign(records.size(), false);
    }
    // What the view lays out in a go: a top-level record to open, with its branches two levels
    // down and deeper; each branch below it one level down, with its own; a top-level record open
    // already, with every branch to open below it.
    while (next < records.size()) {
        const std::size_t at = next++;
        ICnrObj *record = records[at];
        if (ICnrModel::showsChildrenOf(record) && !view->isExpanded(model.indexOf(record))) {
            const auto [top, second] = topOf(record);
            if (view->isExpanded(model.indexOf(top))) {
                if (openTops.empty() || openTops.back() != top)
                    openTops.push_back(top);
            } else if (top == record || second == record) {
                opensAlone[at] = true;
                openings.push_back(
                    {record, model.indexOf(top).row(), top == record ? -1 : model.indexOf(record).row(), false});
            }
        }
        if (next % recordsBetweenLooks == 0 && timeIsUp())
            return false;
    }
    const auto rowOf = [&model](const ICnrObj *record) { return model.indexOf(record).row(); };
    std::sort(openTops.begin(), openTops.end(),
              [&rowOf](const ICnrObj *a, const ICnrObj *b) { return rowOf(a) < rowOf(b); });
    openTops.erase(std::unique(openTops.begin(), openTops.end()), openTops.end());
    for (ICnrObj *top : openTops)
        openings.push_back({top, rowOf(top), -1, true});
    std::sort(openings.begin(), openings.end(), [](const Opening &a, const Opening &b) {
        return std::pair(a.topRow, a.row) < std::pair(b.topRow, b.row);
    });
    next = 0;
    return true;
}

ICnrObj *CnrExpansion::parentOf(const ICnrObj *record) const
{
    const ICnrModel &model = *container.model;
    return model.recordAt(model.parent(model.indexOf(record)));
}

std::pair<ICnrObj *, ICnrObj *> CnrExpansion::topOf(ICnrObj *record)
{
    ICnrObj *parent = parentOf(record);
    ICnrObj *top = record;
    ICnrObj *second = nullptr;
    if (parent != nullptr && parent == lastRecord) {
        top = lastTop;
        second = lastSecond != nullptr ? lastSecond : record;
    } else {
        for (ICnrObj *below = record, *above = parent; above != nullptr; below = above, above = parentOf(above)) {
            second = below;
            top = above;
        }
    }
    lastRecord = record;
    lastTop = top;
    lastSecond = second;
    return {top, second};
}

bool CnrExpansion::announce()
{
    QTreeView *view = container.view;
    ICnrModel &model = *container.model;
    if (newsBelowLaidOutBranch()) {
        takeAllInAtOnce();
        return false;
    }
    ViewLayout::postpone(view);
    model.announce();
    ViewLayout::callOffPostponed(view);
    return true;
}

bool CnrExpansion::newsBelowLaidOutBranch() const
{
    const QTreeView *view = container.view;
    const ICnrModel &model = *container.model;
    for (const ICnrObj *parent : model.parentsWithNewRecords()) {
        if (parent == nullptr)
            return true;
        if (!model.isKnownToView(parent) || !view->isExpanded(model.indexOf(parent)))
            continue;
        bool laidOut = true;
        for (const ICnrObj *above = parentOf(parent); laidOut && above != nullptr; above = parentOf(above))
            laidOut = view->isExpanded(model.indexOf(above));
        if (laidOut)
            return true;
    }
    return false;
}

bool CnrExpansion::store()
{
    QTreeView *view = container.view;
    ICnrModel &model = *container.model;
    // With a layout put off, the view stores a branch as open and lays out nothing.
    ViewLayout::postpone(view);
    while (next < records.size()) {
        const std::size_t at = next++;
        if (!opensAlone[at] && ICnrModel::showsChildrenOf(records[at]) && parentOf(records[at]) != nullptr)
            view->expand(model.indexOf(records[at]));
        if (next % recordsBetweenLooks == 0 && timeIsUp())
            break;
    }
    // What opening a branch added goes below a branch not laid out yet.
    if (newsBelowLaidOutBranch()) {
        takeAllInAtOnce();
        return false;
    }
    model.announce();
    ViewLayout::callOffPostponed(view);
    return next == records.size();
}

void CnrExpansion::takeAllInAtOnce()
{
    QTreeView *view = container.view;
    ICnrModel &model = *container.model;
    ViewLayout::postpone(view);
    model.announce();
    for (ICnrObj *record : records) {
        if (ICnrModel::showsChildrenOf(record))
            view->expand(model.indexOf(record));
    }
    end();
}

void CnrExpansion::end()
{
    QTreeView *view = container.view;
    if (updatesHeld) {
        view->verticalScrollBar()->setValue(scrollPosition);
        view->setUpdatesEnabled(updatesWereEnabled);
    }
    phase = Phase::done;
}
