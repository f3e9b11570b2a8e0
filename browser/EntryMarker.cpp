#include "browser/EntryMarker.h"

#include "browser/BranchOpener.h"
#include "browser/BrowserItem.h"
#include "platform/ICnrCtl.h"

#include <QElapsedTimer>
#include <QTimer>

#include <chrono>
#include <utility>

namespace {

// How long one step marks before the window answers again.
constexpr std::chrono::milliseconds markingStep{20};

} // namespace

EntryMarker::EntryMarker(ICnrCtl &container) : container(container) {}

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
    QElapsedTimer clock;
    clock.start();
    CatalogueEntry entry{};
    bool more = true;
    while ((toTheEnd || clock.elapsed() < markingStep.count()) && (more = source(entry))) {
        // A directory marked already holds nothing left to mark, and is not opened.
        BrowserItem *record = opener->recordOf(entry, true);
        // A partly marked directory toggles to unmarked first, then to marked with all below.
        for (int toggles = 0; record != nullptr && toggles < 2 && record->markState() != BrowserItem::marked; ++toggles)
            container.open(record);
    }
    if (more && !toTheEnd) {
        QTimer::singleShot(0, this, [this] { step(false); });
        return;
    }
    opener->openInView();
    container.enableRefresh();
    opener.reset();
    source = nullptr;
    if (const std::function<void()> whenDone = std::exchange(done, nullptr))
        whenDone();
}
