#include "browser/BrowserSearch.h"

#include "browser/BranchOpener.h"
#include "browser/BrowserItem.h"
#include "browser/EntryText.h"
#include "catalogue/CatalogueSearch.h"
#include "catalogue/NameMatcher.h"
#include "platform/ICnrCtl.h"
#include "platform/ICnrModel.h"
#include "platform/IFrameWindow.h"
#include "platform/IResourceLibrary.h"
#include "platform/UiThread.h"

#include <QElapsedTimer>
#include <QKeySequence>
#include <QLineEdit>
#include <QListView>
#include <QLocale>
#include <QShortcut>
#include <QTreeView>

#include <chrono>

namespace {

constexpr int fieldId = 304;
constexpr int resultsId = 305;
constexpr int markFoundButtonId = 306;
constexpr int countTextId = 307;

constexpr int tooDeepString = 466;

// The pause after the last key typed before the search starts; Enter starts it at once.
constexpr std::chrono::milliseconds typingPause{250};
// How often a search hands its results over: often enough to show them as they come, seldom
// enough that a million results are a few dozen batches.
constexpr std::chrono::milliseconds handOverInterval{50};
// How long one step of Mark all found marks before the window answers again.
constexpr std::chrono::milliseconds markingStep{20};

} // namespace

BrowserSearch::BrowserSearch(IFrameWindow &browser, ICnrCtl &container)
    : field(browser, fieldId), results(browser.control<QListView>(resultsId)),
      markFoundButton(browser, markFoundButtonId), countText(browser, countTextId),
      resultsView(browser.control<QListView>(resultsId)), container(container)
{
    typingDelay.setSingleShot(true);
    typingDelay.setInterval(typingPause);
    connect(&typingDelay, &QTimer::timeout, this, [this] { searchNow(); });
    connect(field.widget(), &QLineEdit::textEdited, this, [this] { typingDelay.start(); });
    connect(field.widget(), &QLineEdit::returnPressed, this, [this] { searchNow(); });
    // The field's own clear button changes the text without an edit of the user's.
    connect(field.widget(), &QLineEdit::textChanged, this, [this](const QString &text) {
        if (text.isEmpty() && state != State::empty)
            clear();
        clearShortcut->setEnabled(!text.isEmpty());
    });
    resultsView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    connect(resultsView, &QAbstractItemView::activated, this,
            [this](const QModelIndex &index) { pickResult(index.row()); });

    QWidget *frame = browser.widget();
    new QShortcut(QKeySequence::Find, frame, [this] { focusField(); });
    // Escape clears a search; with none, it is the browser's own and closes it.
    clearShortcut = new QShortcut(QKeySequence(Qt::Key_Escape), frame, [this] { clear(); });
    clearShortcut->setEnabled(false);

    resultsView->hide();
    countText.hide();
    markFoundButton.disable();
}

BrowserSearch::~BrowserSearch()
{
    stop();
}

void BrowserSearch::searchNow()
{
    typingDelay.stop();
    const QByteArray text = field.text().toUtf8();
    if (text.isEmpty()) {
        clear();
        return;
    }
    start(std::string(text.constData(), static_cast<std::size_t>(text.size())));
}

void BrowserSearch::start(const std::string &text)
{
    stop();
    forgetResults();
    const std::lock_guard lock(startControl);
    if (!allowed)
        return;
    const std::uint64_t run = generation;
    state = State::running;
    resultsView->show();
    countText.show();
    showCount();
    // Without a thread to give, the system leaves the search as one stopped before it found anything.
    if (searchThread.start([this, text, run](const IThread::StopSignal &stop) { this->run(text, run, stop); }) != 0) {
        state = State::stopped;
        showCount();
    }
}

void BrowserSearch::run(const std::string &text, std::uint64_t run, const IThread::StopSignal &stop)
{
    const NameMatcher matcher(text);
    std::vector<CatalogueEntry> batch;
    auto lastHandOver = std::chrono::steady_clock::now();
    const bool completed = searchCatalogue(
        catalogueRoot, matcher, [&batch](const CatalogueEntry &entry) { batch.push_back(entry); },
        [&] {
            if (stop.isRequested())
                return false;
            const auto now = std::chrono::steady_clock::now();
            if (!batch.empty() && now - lastHandOver >= handOverInterval) {
                handOver(run, std::exchange(batch, {}), false);
                lastHandOver = now;
            }
            return true;
        });
    if (completed)
        handOver(run, std::move(batch), true);
}

void BrowserSearch::handOver(std::uint64_t run, std::vector<CatalogueEntry> batch, bool last)
{
    bool wasEmpty = false;
    {
        const std::lock_guard lock(inboxMutex);
        wasEmpty = inbox.empty();
        inbox.push_back({run, std::move(batch), last});
    }
    // Queued rather than run while this thread waits: a stop on the user-interface thread may
    // be waiting for this run. One call takes every batch waiting.
    if (wasEmpty)
        QMetaObject::invokeMethod(this, "takeBatches", Qt::QueuedConnection);
}

void BrowserSearch::takeBatches()
{
    std::vector<Batch> batches;
    {
        const std::lock_guard lock(inboxMutex);
        batches.swap(inbox);
    }
    for (const Batch &batch : batches)
        receive(batch.generation, batch.entries, batch.last);
}

void BrowserSearch::receive(std::uint64_t run, const std::vector<CatalogueEntry> &batch, bool last)
{
    if (run != generation)
        return;
    found.insert(found.end(), batch.begin(), batch.end());
    results.addMadeLines(batch.size(), [this](std::size_t row) { return entryPath(found[row]); });
    if (last)
        state = State::done;
    markFoundButton.enable(!found.empty() && !isMarking());
    showCount();
}

void BrowserSearch::stop()
{
    if (isUiThread())
        markStep(true);
    searchThread.stop();
    if (state == State::running)
        state = State::stopped;
    if (isUiThread())
        showCount();
}

void BrowserSearch::clear()
{
    typingDelay.stop();
    stop();
    state = State::empty;
    forgetResults();
    field.setText({});
    resultsView->hide();
    countText.hide();
}

void BrowserSearch::forgetResults()
{
    markStep(true);
    ++generation;
    found.clear();
    results.removeAll();
    markFoundButton.disable();
}

void BrowserSearch::suspend()
{
    {
        const std::lock_guard lock(startControl);
        allowed = false;
    }
    searchThread.stop();
    runOnUiThread([this] {
        clear();
        field.disable();
    });
}

void BrowserSearch::resume()
{
    {
        const std::lock_guard lock(startControl);
        allowed = true;
    }
    field.enable();
}

void BrowserSearch::focusField()
{
    field.widget()->setFocus(Qt::ShortcutFocusReason);
    field.widget()->selectAll();
}

void BrowserSearch::showCount()
{
    const QString count = QLocale().toString(static_cast<qulonglong>(found.size()));
    switch (state) {
    case State::empty:
        countText.setText({});
        break;
    case State::running:
        countText.setText(tr("Searching... %1 found").arg(count));
        break;
    case State::done:
        countText.setText(found.empty() ? tr("Nothing found") : tr("%1 found").arg(count));
        break;
    case State::stopped:
        countText.setText(tr("%1 found before the search was stopped").arg(count));
        break;
    }
}

void BrowserSearch::pickResult(int row)
{
    if (row < 0 || static_cast<std::size_t>(row) >= found.size())
        return;
    const BrowserItem *record = showInTree(container, found[static_cast<std::size_t>(row)]);
    if (record != nullptr && !container.isShown(record)) {
        std::size_t levels = 0;
        for (const ICnrObj *above = record; above != nullptr; above = container.parentObject(above))
            ++levels;
        countText.setText(IResourceLibrary::loadString(tooDeepString)
                              .arg(withThousandsSeparators(levels), withThousandsSeparators(ICnrModel::shownLevels)));
    }
}

void BrowserSearch::markAllFound()
{
    if (isMarking() || found.empty())
        return;
    // The results come in the order of the tree, which the opener follows: each result costs the
    // part of its path that differs from the one before. The view hears of the marks and the
    // branches opened once, at the end. The results found so far are marked; any that come in
    // meanwhile are not.
    marking = std::make_unique<BranchOpener>(container);
    nextToMark = 0;
    markingEnd = found.size();
    markFoundButton.disable();
    container.disableRefresh();
    markStep(false);
}

void BrowserSearch::markStep(bool toTheEnd)
{
    if (!isMarking())
        return;
    QElapsedTimer step;
    step.start();
    while (nextToMark < markingEnd && (toTheEnd || step.elapsed() < markingStep.count())) {
        // A directory marked already holds nothing left to mark, and is not opened.
        BrowserItem *record = marking->recordOf(found[nextToMark++], true);
        // A partly marked directory toggles to unmarked first, then to marked with all below.
        for (int toggles = 0; record != nullptr && toggles < 2 && record->markState() != BrowserItem::marked; ++toggles)
            container.open(record);
    }
    if (nextToMark < markingEnd) {
        QTimer::singleShot(0, this, [this] { markStep(false); });
        return;
    }
    marking->openInView();
    container.enableRefresh();
    marking.reset();
    markFoundButton.enable(!found.empty());
}
