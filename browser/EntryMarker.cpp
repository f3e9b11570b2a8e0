#include "browser/EntryMarker.h"

#include "browser/BranchOpener.h"
#include "browser/BrowserItem.h"
#include "platform/CnrExpansion.h"
#include "platform/ICnrCtl.h"

#include <QElapsedTimer>
#include <QTimer>

#include <chrono>
#include <utility>

namespace {

// How long one step marks before the window answers again.
constexpr std::chrono::milliseconds markingStep{20};
// A step that comes later than this after the one before waits for one more turn of the loop.
constexpr std::chrono::milliseconds lateStep{5};

} // namespace

EntryMarker::EntryMarker(ICnrCtl &container) : container(container)
{
    // A timer due a moment after a step ends, not an event posted: the window's other timers, due
    // by then, run between two steps and not right before the next.
    nextStep.setSingleShot(true);
    nextStep.setTimerType(Qt::PreciseTimer);
    nextStep.setInterval(1);
    connect(&nextStep, &QTimer::timeout, this, [this] {
        // When something else kept the thread since the last step ended (another timer due at the
        // same time), the window answers before the next step.
        if (sinceStep.elapsed() > lateStep.count() && !deferred) {
            deferred = true;
            nextStep.start();
            return;
        }
        deferred = false;
        step(false);
    });
}

EntryMarker::~EntryMarker() = default;

void EntryMarker::start(Source next, std::function<void()> whenDone)
{
    finish();
    opener = std::make_unique<BranchOpener>(container);
    source = std::move(next);
    done = std::move(whenDone);
    container.disableRefresh();
    step(false);
}

void EntryMarker::finish()
{
    step(true);
}

void EntryMarker::step(bool toTheEnd)
{
    if (!isRunning())
        return;
    if (!expansion) {
        QElapsedTimer clock;
        clock.start();
        CatalogueEntry entry{};
        bool more = true;
        while ((toTheEnd || clock.elapsed() < markingStep.count()) && (more = source(entry))) {
            // A directory marked already holds nothing left to mark, and is not opened.
            BrowserItem *record = opener->recordOf(entry, true);
            // A partly marked directory toggles to unmarked first, then to marked with all below.
            for (int toggles = 0; record != nullptr && toggles < 2 && record->markState() != BrowserItem::marked;
                 ++toggles)
                container.open(record);
        }
        if (more && !toTheEnd) {
            nextStep.start();
            sinceStep.start();
            return;
        }
        expansion = std::make_unique<CnrExpansion>(container, opener->takeKept());
        // The branches open in steps of their own.
        if (!toTheEnd) {
            nextStep.start();
            sinceStep.start();
            return;
        }
    }
    if (toTheEnd) {
        expansion->finish();
    } else if (!expansion->step(markingStep)) {
        nextStep.start();
        sinceStep.start();
        return;
    }
    nextStep.stop();
    expansion.reset();
    container.enableRefresh();
    opener.reset();
    source = nullptr;
    if (const std::function<void()> whenDone = std::exchange(done, nullptr))
        whenDone();
}
