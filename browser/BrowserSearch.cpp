#include "browser/BrowserSearch.h"

#include "browser/DirectoryItem.h"
#include "browser/FileItem.h"
#include "browser/RecordLookup.h"
#include "catalogue/Catalogue.h"
#include "catalogue/CatalogueSearch.h"
#include "catalogue/NameMatcher.h"
#include "catalogue/NameOrder.h"
#include "platform/ICnrCtl.h"
#include "platform/IFrameWindow.h"
#include "platform/UiThread.h"

#include <QKeySequence>
#include <QLineEdit>
#include <QListView>
#include <QLocale>
#include <QShortcut>
#include <QTreeView>

#include <chrono>
#include <optional>

namespace {

constexpr int fieldId = 304;
constexpr int resultsId = 305;
constexpr int markFoundButtonId = 306;
constexpr int countTextId = 307;

// The pause after the last key typed before the search starts; Enter starts it at once.
constexpr std::chrono::milliseconds typingPause{250};
// How often a search hands its results over: often enough to show them as they come, seldom
// enough that a million results are a few dozen batches.
constexpr std::chrono::milliseconds handOverInterval{50};

// Where the last name of a path starts: "src/lib/" and "src/a.c" at 4, "a.c" at 0.
std::size_t lastNameAt(std::string_view path)
{
    const std::size_t slash = path.substr(0, path.size() - (path.ends_with('/') ? 1 : 0)).rfind('/');
    return slash == std::string_view::npos ? 0 : slash + 1;
}

// The record of the entry at `path` among the records that `siblings` has not passed yet.
BrowserItem *nextRecordOf(ICnrCtl::ObjectCursor &siblings, std::string_view path)
{
    const bool isDirectory = path.ends_with('/');
    std::string_view name = path.substr(lastNameAt(path));
    if (isDirectory)
        name.remove_suffix(1);
    const auto kind = isDirectory ? BrowserItem::Kind::directory : BrowserItem::Kind::file;
    while (ICnrObj *record = siblings.next()) {
        auto *item = static_cast<BrowserItem *>(record);
        if (item->kind() == kind && namesEqual(item->text(), name))
            return item;
    }
    return nullptr;
}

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
    });
    resultsView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    connect(resultsView, &QAbstractItemView::activated, this,
            [this](const QModelIndex &index) { pickResult(index.row()); });

    QWidget *frame = browser.widget();
    new QShortcut(QKeySequence::Find, frame, [this] { focusField(); });
    new QShortcut(QKeySequence(Qt::Key_Escape), frame, [this] { clear(); });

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
    TextLines batch;
    auto lastHandOver = std::chrono::steady_clock::now();
    const bool completed = searchCatalogue(
        catalogueRoot, matcher, [&batch](std::string_view path) { batch.add(path); },
        [&] {
            if (stop.isRequested())
                return false;
            const auto now = std::chrono::steady_clock::now();
            if (!batch.empty() && now - lastHandOver >= handOverInterval) {
                handOver(run, std::exchange(batch, TextLines()), false);
                lastHandOver = now;
            }
            return true;
        });
    if (completed)
        handOver(run, std::move(batch), true);
}

void BrowserSearch::handOver(std::uint64_t run, TextLines batch, bool last)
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
        receive(batch.generation, batch.paths, batch.last);
}

void BrowserSearch::receive(std::uint64_t run, const TextLines &batch, bool last)
{
    if (run != generation)
        return;
    for (std::size_t i = 0; i < batch.count(); ++i)
        foundPaths.add(batch.line(i));
    results.addAsLast(batch);
    if (last)
        state = State::done;
    markFoundButton.enable(!foundPaths.empty());
    showCount();
}

void BrowserSearch::stop()
{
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
    ++generation;
    foundPaths.clear();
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
    const QString count = QLocale().toString(static_cast<qulonglong>(foundPaths.count()));
    switch (state) {
    case State::empty:
        countText.setText({});
        break;
    case State::running:
        countText.setText(tr("Searching... %1 found").arg(count));
        break;
    case State::done:
        countText.setText(foundPaths.empty() ? tr("Nothing found") : tr("%1 found").arg(count));
        break;
    case State::stopped:
        countText.setText(tr("%1 found before the search was stopped").arg(count));
        break;
    }
}

bool BrowserSearch::openBranch(std::string_view directoryPath, bool stopAtMarked, const ICnrObj *&parent)
{
    // Every directory of the path is opened in turn, top down, through the view as the user's
    // click on its expander would: each branch is filled by its record's own expansion.
    parent = nullptr;
    for (std::size_t slash = directoryPath.find('/'); slash != std::string_view::npos;
         slash = directoryPath.find('/', slash + 1)) {
        DirectoryItem *directory = findDirectoryItem(directoryPath.substr(0, slash + 1), parent, container);
        if (directory == nullptr || (stopAtMarked && directory->markState() == BrowserItem::marked))
            return false;
        container.expand(directory);
        parent = directory;
    }
    return true;
}

BrowserItem *BrowserSearch::openDownTo(std::string_view path)
{
    const ICnrObj *parent = nullptr;
    if (!openBranch(path.substr(0, lastNameAt(path)), false, parent))
        return nullptr;
    if (path.ends_with('/'))
        return findDirectoryItem(path, parent, container);
    return findFileItem(path.substr(lastNameAt(path)), parent, container);
}

void BrowserSearch::pickResult(int row)
{
    if (row < 0 || static_cast<std::size_t>(row) >= foundPaths.count())
        return;
    if (BrowserItem *record = openDownTo(foundPaths.line(static_cast<std::size_t>(row)))) {
        container.setCursor(record);
        container.widget()->setFocus(Qt::OtherFocusReason);
    }
}

void BrowserSearch::markAllFound()
{
    // The results come in the order of the tree: those in one directory follow each other in the
    // order of its records, so one pass over its records finds them all, where a lookup for
    // each would take a pass each. A directory marked already holds nothing left to mark.
    std::optional<ICnrCtl::ObjectCursor> siblings;
    std::string_view siblingsIn;
    bool inMarkedDirectory = false;
    // The results found so far; any that come in while marking wait for the event loop.
    const std::size_t count = foundPaths.count();
    for (std::size_t i = 0; i < count; ++i) {
        const std::string_view path = foundPaths.line(i);
        const std::string_view directory = path.substr(0, lastNameAt(path));
        if (!siblings || directory != siblingsIn) {
            if (inMarkedDirectory && directory == siblingsIn)
                continue;
            siblings.reset();
            siblingsIn = directory;
            const ICnrObj *parent = nullptr;
            inMarkedDirectory = !openBranch(directory, true, parent);
            if (inMarkedDirectory)
                continue;
            siblings.emplace(container, ICnrCtl::ObjectCursor::Walk::children, parent);
        }
        BrowserItem *record = nextRecordOf(*siblings, path);
        if (record == nullptr) {
            siblings.reset();
            continue;
        }
        // A partly marked directory toggles to unmarked first, then to marked with all below.
        for (int toggles = 0; toggles < 2 && record->markState() != BrowserItem::marked; ++toggles)
            container.open(record);
    }
}
