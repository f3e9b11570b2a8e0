// kobrant_browser_bench [--entries N] [--directory-files M] [--work FOLDER]
// Measures the catalogue browser on generated catalogues and prints one "key value" a line:
// - a catalogue of N entries: parseCatalogue alone, and a load from the dialog's OK to the tree
//   shown, with their ratio and the longest time the user-interface thread was busy meanwhile;
// - a directory of M files: how long expanding it, marking it and clearing it keep the
//   user-interface thread busy, and the memory each record made takes beyond its name;
// - find in the catalogue: a three-letter piece in the catalogue of N entries, from Enter in the
//   search field to every result listed, and Mark all found on the results in the directory of M
//   files;
// - what is marked: the summary of the catalogue of N entries with every top-level entry marked,
//   and with one top-level directory partly marked, its first entry marked.
#include "bench/catalogue/ListingGenerator.h"
#include "bench/support/StallMeter.h"
#include "browser/CatalogueBrowser.h"
#include "browser/DirectoryItem.h"
#include "browser/TopLevelFill.h"
#include "catalogue/Catalogue.h"
#include "catalogue/ListingParser.h"
#include "platform/IResourceLibrary.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPushButton>
#include <QTimer>
#include <QTreeView>

#include <malloc.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

std::size_t heapInUse()
{
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
}

void runEventsUntil(const std::function<bool()> &done)
{
    while (!done())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

// Runs `work` on the user-interface thread and then lets the view lay out and paint: the time
// the user-interface thread is busy with it.
double busyMilliseconds(const std::function<void()> &work)
{
    const auto start = Clock::now();
    work();
    QCoreApplication::processEvents();
    return secondsSince(start) * 1000.0;
}

std::string writeGenerated(const std::filesystem::path &folder, std::size_t entries)
{
    const std::string path = (folder / "generated.dir").string();
    std::ofstream out(path, std::ios::binary);
    writeCatalogue(generateMembers(entries), out);
    return path;
}

std::string writeBigDirectory(const std::filesystem::path &folder, std::size_t files, std::size_t &nameBytes)
{
    const std::string path = (folder / "big.dir").string();
    std::ofstream out(path, std::ios::binary);
    out << "drwxr-xr-x 1 user group 0 2024-01-01 12:00 big/\n";
    nameBytes = 0;
    for (std::size_t i = 0; i < files; ++i) {
        const std::string name = "file-" + std::to_string(i) + ".dat";
        nameBytes += name.size();
        out << "-rw-r--r-- 1 user group 0 2024-01-01 12:00 big/" << name << '\n';
    }
    return path;
}

// The parse alone, on a thread of its own as the load's parse runs, which also frees the tree
// before: a new thread allocates from memory of its own, and a million frees on the user-interface
// thread would leave it a heap to tidy that the program's own loads never give it.
double parseSeconds(const std::string &path)
{
    double best = 1e9;
    for (int run = 0; run < 4; ++run) {
        std::thread parser([&path, &best, run] {
            clearCatalogue();
            if (run == 3)
                return;
            std::ifstream input(path, std::ios::binary);
            const auto start = Clock::now();
            parseCatalogue(input);
            best = std::min(best, secondsSince(start));
        });
        parser.join();
    }
    return best;
}

void loadThroughTheButton(CatalogueBrowser &browser, const std::string &path)
{
    browser.fileChooser = [path](QWidget *, const std::string &) { return std::optional<std::string>(path); };
    browser.loadButton.widget()->click();
    runEventsUntil([&browser] { return !browser.isLoading(); });
    QCoreApplication::processEvents();
}

// The user types `text` into the search field and presses Enter: the seconds until every result
// is in the list.
double searchSeconds(CatalogueBrowser &browser, const QString &text)
{
    browser.search.field.setText(text);
    const auto start = Clock::now();
    browser.search.searchNow();
    runEventsUntil([&browser] { return !browser.search.isSearching(); });
    QCoreApplication::processEvents();
    return secondsSince(start);
}

// The best of three summaries of the marks, in milliseconds.
double summaryMilliseconds(CatalogueBrowser &browser, MarkedSummary &summary)
{
    double best = 1e9;
    for (int run = 0; run < 3; ++run) {
        const auto start = Clock::now();
        summary = browser.markedSummary();
        best = std::min(best, secondsSince(start) * 1000.0);
    }
    return best;
}

// Marks every top-level record as Enter on each does, and sums up the marks; then clears them and
// marks the first entry inside the first top-level directory.
void measureSummaries(CatalogueBrowser &browser)
{
    ICnrCtl &container = browser.container;
    std::vector<ICnrObj *> top;
    ICnrCtl::ObjectCursor children(container, ICnrCtl::ObjectCursor::Walk::children);
    while (ICnrObj *record = children.next())
        top.push_back(record);
    for (ICnrObj *record : top)
        container.open(record);
    MarkedSummary summary;
    const double whole = summaryMilliseconds(browser, summary);
    std::cout << "summary_all_marked_ms " << whole << '\n'
              << "summary_all_marked_directories " << summary.directories << '\n'
              << "summary_all_marked_files " << summary.files << '\n';
    for (ICnrObj *record : top)
        container.open(record);
    auto first = std::find_if(top.begin(), top.end(), [](const ICnrObj *record) {
        return static_cast<const BrowserItem *>(record)->kind() == BrowserItem::Kind::directory;
    });
    if (first == top.end())
        return;
    container.expand(*first);
    if (ICnrObj *inside = ICnrCtl::ObjectCursor(container, ICnrCtl::ObjectCursor::Walk::children, *first).next())
        container.open(inside);
    const double partly = summaryMilliseconds(browser, summary);
    std::cout << "summary_partly_marked_ms " << partly << '\n'
              << "summary_partly_marked_files " << summary.files << '\n';
}

} // namespace

int main(int argc, char **argv)
{
    std::size_t entries = 1000000;
    std::size_t directoryFiles = 100000;
    std::filesystem::path work = std::filesystem::temp_directory_path() / "kobrant-browser-bench";
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string option = argv[i];
        if (option == "--entries")
            entries = std::stoul(argv[i + 1]);
        else if (option == "--directory-files")
            directoryFiles = std::stoul(argv[i + 1]);
        else if (option == "--work")
            work = argv[i + 1];
    }
    std::filesystem::create_directories(work);
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication application(argc, argv);
    if (!IResourceLibrary::load(QStringLiteral(KOBRANT_PROGRAM_DIR "/Kobrant.dll"))) {
        std::cerr << "kobrant_browser_bench: Kobrant.dll is missing in " KOBRANT_PROGRAM_DIR "\n";
        return 1;
    }
    IFrameWindow owner(100);
    CatalogueBrowser browser(owner);
    browser.widget()->resize(560, 620);
    browser.show();

    const std::string generated = writeGenerated(work, entries);
    // The generator leaves the user-interface thread's heap full of small freed blocks, which the
    // allocator would tidy up in one go at the next large request, inside the measured load.
    malloc_trim(0);
    const double parse = parseSeconds(generated);
    // The best of three loads, as the parse's is: each after the first also replaces a tree.
    double load = 1e9;
    double loadStall = 0;
    for (int run = 0; run < 3; ++run) {
        const StallMeter meter;
        const auto start = Clock::now();
        loadThroughTheButton(browser, generated);
        load = std::min(load, secondsSince(start));
        loadStall = std::max(loadStall, meter.longestMilliseconds());
    }
    std::cout << "entries " << entries << '\n'
              << "parse_seconds " << parse << '\n'
              << "load_seconds " << load << '\n'
              << "load_to_parse_ratio " << load / parse << '\n'
              << "load_longest_ui_busy_ms " << loadStall << '\n';
    double search = 1e9;
    for (int run = 0; run < 3; ++run)
        search = std::min(search, searchSeconds(browser, QStringLiteral("tml")));
    std::cout << "search_piece_seconds " << search << '\n'
              << "search_piece_found " << browser.search.resultCount() << '\n';
    browser.search.clear();
    measureSummaries(browser);

    std::size_t nameBytes = 0;
    loadThroughTheButton(browser, writeBigDirectory(work, directoryFiles, nameBytes));
    QTreeView &view = *browser.container.widget();
    const QModelIndex big = view.model()->index(0, 0);
    view.setCurrentIndex(big);
    const double expand = busyMilliseconds([&view, &big] { view.expand(big); });
    const double mark = busyMilliseconds([&view] { emit view.activated(view.currentIndex()); });
    const double clear = busyMilliseconds([&view] { emit view.activated(view.currentIndex()); });
    searchSeconds(browser, QStringLiteral("5"));
    const int found = browser.search.resultCount();
    const double markFound = busyMilliseconds([&browser] { browser.search.markAllFound(); });
    browser.search.clear();

    // The records alone, made by an expansion in a container that no view lays out.
    QTreeView hiddenView;
    ICnrCtl container(&hiddenView);
    fillTopLevel(container);
    auto *directory =
        static_cast<DirectoryItem *>(ICnrCtl::ObjectCursor(container, ICnrCtl::ObjectCursor::Walk::children).next());
    const std::size_t heapBefore = heapInUse();
    directory->branchExpanded(container);
    const std::size_t heapAfter = heapInUse();
    const auto made = static_cast<double>(directoryFiles - 1);
    const double perRecord =
        (static_cast<double>(heapAfter - heapBefore) - static_cast<double>(nameBytes)) / std::max(made, 1.0);
    std::cout << "directory_files " << directoryFiles << '\n'
              << "expand_ms " << expand << '\n'
              << "mark_ms " << mark << '\n'
              << "clear_ms " << clear << '\n'
              << "mark_all_found_results " << found << '\n'
              << "mark_all_found_ms " << markFound << '\n'
              << "bytes_per_record_beyond_name " << perRecord << '\n';
    std::filesystem::remove_all(work);
    return 0;
}
