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
        next = tops.size();
        reopened.assign(tops.size(), false);
    }
    // Closed from the last one up, each top moves only the closed tops after it. Every part
    // closes or opens one at least.
    // The view's listeners hear nothing of a top closed and opened again.
    while (phase == Phase::close && next > 0) {
        const QModelIndex top = model.indexOf(tops[--next]);
        reopened[next] = view->isExpanded(top);
        if (reopened[next]) {
            const QSignalBlocker quiet(view);
            view->collapse(top);
        }
        if (timeIsUp())
            break;
    }
    if (phase == Phase::close && next == 0)
        phase = Phase::open;
    while (phase == Phase::open && next < tops.size()) {
        const QSignalBlocker quiet(reopened[next] ? view : nullptr);
        view->expand(model.indexOf(tops[next++]));
        if (timeIsUp())
            break;
    }
    if (phase == Phase::open && next == tops.size())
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
    }
    // Each top-level record that is to be opened, or is open with a branch to open below it.
    while (next < records.size()) {
        ICnrObj *record = records[next++];
        if (ICnrModel::showsChildrenOf(record) && !view->isExpanded(model.indexOf(record))) {
            ICnrObj *top = topOf(record);
            if ((tops.empty() || tops.back() != top) && (top == record || view->isExpanded(model.indexOf(top))))
                tops.push_back(top);
        }
        if (next % recordsBetweenLooks == 0 && timeIsUp())
            return false;
    }
    std::sort(tops.begin(), tops.end(),
              [&model](const ICnrObj *a, const ICnrObj *b) { return model.indexOf(a).row() < model.indexOf(b).row(); });
    tops.erase(std::unique(tops.begin(), tops.end()), tops.end());
    next = 0;
    return true;
}

ICnrObj *CnrExpansion::parentOf(const ICnrObj *record) const
{
    const ICnrModel &model = *container.model;
    return model.recordAt(model.parent(model.indexOf(record)));
}

ICnrObj *CnrExpansion::topOf(ICnrObj *record)
{
    ICnrObj *parent = parentOf(record);
    ICnrObj *top = record;
    if (parent != nullptr && parent == lastRecord) {
        top = lastTop;
    } else {
        for (ICnrObj *above = parent; above != nullptr; above = parentOf(above))
            top = above;
    }
    lastRecord = record;
    lastTop = top;
    return top;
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
        ICnrObj *record = records[next++];
        if (ICnrModel::showsChildrenOf(record) && parentOf(record) != nullptr)
            view->expand(model.indexOf(record));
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
