// kobrant_browser_bench [--entries N] [--folder-files M] [--few K] [--many L] [--folders F]
//                       [--rounds R] [--limit SECONDS] [--work FOLDER]
// Measures the catalogue browser as a user meets it, in a window that is shown (layout and
// painting happen), on a generated catalogue of N entries: a tree like a source tree with K files
// tagged "=few" and L files tagged "=many" spread over it, and a top-level folder "bulk/" of M
// files. Every action is started as the user starts it, by a key press or a click posted to the
// event loop, and timed until the user-interface thread has done all the action started (see
// bench/support/UserAction.h), with the longest stall of the event loop meanwhile:
// - load: the load button, the file chosen, until the tree is shown;
// - the bulk folder: opened (Right), marked (Enter), unmarked (Enter);
// - search: Enter in the search field on "=few", then on "=many", until every result is listed;
// - Mark all found on each, and picking the last "=few" result (Enter in the list);
// - F folders opened one after another from the top, each with Right (the cursor put on the next
//   closed folder between them, untimed); the time is the sum of the openings, the stall the
//   longest of any.
// The actions on the "=many" files are left out with L = 0, the folders with F = 0. Each time and
// each stall is the best of R rounds, each round on a freshly loaded catalogue; every figure also
// goes to the standard error as it is measured. Also printed: parseCatalogue alone, the summary of
// the marks with every top-level entry marked and with one directory partly marked, the heap that
// a file's record takes, and the process's peak resident memory. The catalogue is written
// by a child process, so that the generator's memory is not the benchmark's.
#include "bench/catalogue/ListingGenerator.h"
#include "bench/support/UserAction.h"
#include "browser/BrowserItem.h"
#include "browser/CatalogueBrowser.h"
#include "browser/DirectoryItem.h"
#include "browser/TopLevelFill.h"
#include "catalogue/Catalogue.h"
#include "catalogue/ListingParser.h"
#include "platform/ICnrModel.h"
#include "platform/IResourceLibrary.h"

#include <QApplication>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QTreeView>

#include <malloc.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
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

// The process's peak resident memory in megabytes (VmHWM).
double peakMegabytes()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmHWM:", 0) == 0)
            return std::stod(line.substr(6)) / 1024.0;
    }
    return 0;
}

struct Shape
{
    std::size_t entries = 1000000;
    std::size_t folderFiles = 100000;
    std::size_t few = 1000;
    std::size_t many = 33000;
};

// Writes the catalogue in a child process, before the application starts any thread: the
// generator's memory is the child's and goes with it.
bool writeGenerated(const std::string &path, const Shape &shape)
{
    const pid_t child = fork();
    if (child == 0) {
        auto members = generateMembers(shape.entries - shape.folderFiles - 1);
        tagSpreadFiles(members, shape.few, "=few");
        tagSpreadFiles(members, shape.many, "=many");
        appendBulkFolder(members, "bulk/", shape.folderFiles);
        std::ofstream out(path, std::ios::binary);
        writeCatalogue(members, out);
        out.close();
        _exit(out ? 0 : 1);
    }
    int status = 0;
    return child > 0 && waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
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

// The top-level row of the bulk folder.
QModelIndex bulkRow(const QTreeView &view)
{
    const QAbstractItemModel &model = *view.model();
    for (int row = model.rowCount() - 1; row >= 0; --row) {
        const QModelIndex index = model.index(row, 0);
        if (model.data(index).toString() == QLatin1String("bulk"))
            return index;
    }
    return {};
}

// Lets the window finish what the last step left to do (layout, painting) before the next one.
void settle()
{
    timeUserAction([] {}, [] { return true; }, 600, 0.05);
}

// The best figures of each action over the rounds, in the order first measured.
class Figures
{
public:
    void add(const std::string &action, const UserActionFigures &figures)
    {
        std::cerr << "measured " << action << ' ' << figures.seconds << " s, stall " << figures.longestStallMilliseconds
                  << " ms" << (figures.finished ? "" : ", unfinished") << std::endl;
        auto [found, isNew] = best.try_emplace(action, figures);
        if (isNew) {
            order.push_back(action);
            return;
        }
        found->second.seconds = std::min(found->second.seconds, figures.seconds);
        found->second.longestStallMilliseconds =
            std::min(found->second.longestStallMilliseconds, figures.longestStallMilliseconds);
        found->second.finished = found->second.finished && figures.finished;
    }
    bool allFinished() const
    {
        return std::all_of(best.begin(), best.end(), [](const auto &entry) { return entry.second.finished; });
    }
    void print() const
    {
        for (const std::string &action : order) {
            const UserActionFigures &figures = best.at(action);
            std::cout << action << "_seconds " << figures.seconds << '\n'
                      << action << "_stall_ms " << figures.longestStallMilliseconds << '\n';
            if (!figures.finished)
                std::cout << action << "_unfinished_within_limit 1\n";
        }
    }

private:
    std::map<std::string, UserActionFigures> best;
    std::vector<std::string> order;
};

class Round
{
public:
    Round(CatalogueBrowser &browser, const std::string &catalogue, double limit)
        : browser(browser), view(*browser.container.widget()), catalogue(catalogue), limit(limit)
    {}

    void run(Figures &figures, const Shape &shape, std::size_t folders)
    {
        figures.add("load", load());
        const QPersistentModelIndex bulk = bulkRow(view);
        if (!bulk.isValid()) {
            std::cerr << "kobrant_browser_bench: the tree shows no folder \"bulk\"\n";
            std::exit(1);
        }
        view.setCurrentIndex(bulk);
        settle();
        figures.add("open_folder",
                    act([this] { pressKey(&view, Qt::Key_Right); }, [this, bulk] { return view.isExpanded(bulk); }));
        auto *bulkRecord = static_cast<BrowserItem *>(ICnrModel::recordAt(bulk));
        figures.add("mark_folder", act([this] { pressKey(&view, Qt::Key_Return); },
                                       [bulkRecord] { return bulkRecord->markState() == BrowserItem::marked; }));
        figures.add("unmark_folder", act([this] { pressKey(&view, Qt::Key_Return); },
                                         [bulkRecord] { return bulkRecord->markState() == BrowserItem::unmarked; }));
        view.collapse(bulk);
        settle();
        if (folders > 0)
            figures.add("open_folders", openFolders(folders));
        figures.add("search_few", search("=few", shape.few));
        figures.add("pick_result", pickLastResult());
        figures.add("mark_all_found_few", markAllFound(shape.few));
        if (shape.many > 0) {
            figures.add("search_many", search("=many", shape.many));
            figures.add("mark_all_found_many", markAllFound(shape.few + shape.many));
        }
        browser.search.clear();
    }

    UserActionFigures load()
    {
        bool finished = false;
        const QMetaObject::Connection connection =
            QObject::connect(&browser, &CatalogueBrowser::loadFinished, [&finished] { finished = true; });
        const std::string path = catalogue;
        browser.fileChooser = [path](QWidget *, const std::string &) { return std::optional<std::string>(path); };
        const UserActionFigures figures = act([this] { browser.loadButton.widget()->click(); },
                                              [this, &finished] { return finished && !browser.isLoading(); });
        QObject::disconnect(connection);
        return figures;
    }

private:
    UserActionFigures act(const std::function<void()> &input, const std::function<bool()> &done,
                          double settleSeconds = 0.25)
    {
        return timeUserAction(input, done, limit, settleSeconds);
    }

    UserActionFigures search(const char *text, std::size_t expected)
    {
        browser.search.field.setText(QString::fromUtf8(text));
        settle();
        return act([this] { pressKey(browser.search.field.widget(), Qt::Key_Return); },
                   [this, expected] {
                       return !browser.search.isSearching() &&
                              static_cast<std::size_t>(browser.search.resultCount()) == expected;
                   });
    }

    // Mark all found, which marks and then opens the branches in steps; unfinished when fewer
    // than `marked` files are marked after it.
    UserActionFigures markAllFound(std::size_t marked)
    {
        UserActionFigures figures = act([this] { browser.search.markFoundButton.widget()->click(); },
                                        [this] { return !browser.search.isMarking(); });
        figures.finished = figures.finished && browser.markedSummary().files >= marked;
        return figures;
    }

    QListView *resultsView() const
    {
        for (QListView *list : browser.widget()->findChildren<QListView *>()) {
            if (list->isVisible() && list->model()->rowCount() == browser.search.resultCount())
                return list;
        }
        return nullptr;
    }

    UserActionFigures pickLastResult()
    {
        QListView *list = resultsView();
        if (list == nullptr || list->model()->rowCount() == 0)
            return {};
        list->setCurrentIndex(list->model()->index(list->model()->rowCount() - 1, 0));
        settle();
        const QPersistentModelIndex before = view.currentIndex();
        return act([list] { pressKey(list, Qt::Key_Return); },
                   [this, before] { return view.currentIndex() != before; });
    }

    // Opens `count` folders from the top of the tree one after another, each with Right; the
    // cursor goes to the next closed folder below between them, untimed.
    UserActionFigures openFolders(std::size_t count)
    {
        UserActionFigures total{0, 0, true};
        std::size_t opened = 0;
        for (QModelIndex row = view.model()->index(0, 0); row.isValid() && opened < count; row = view.indexBelow(row)) {
            if (!view.model()->hasChildren(row) || view.isExpanded(row))
                continue;
            view.setCurrentIndex(row);
            timeUserAction([] {}, [] { return true; }, limit, 0.005);
            const QPersistentModelIndex folder = row;
            const UserActionFigures figures = act([this] { pressKey(&view, Qt::Key_Right); },
                                                  [this, folder] { return view.isExpanded(folder); }, 0.02);
            total.seconds += figures.seconds;
            total.longestStallMilliseconds = std::max(total.longestStallMilliseconds, figures.longestStallMilliseconds);
            total.finished = total.finished && figures.finished;
            ++opened;
        }
        std::cout << "open_folders_opened " << opened << '\n';
        return total;
    }

    CatalogueBrowser &browser;
    QTreeView &view;
    std::string catalogue;
    double limit;
};

} // namespace

int main(int argc, char **argv)
{
    Shape shape;
    std::size_t folders = 1000;
    int rounds = 3;
    double limit = 600;
    std::filesystem::path work = std::filesystem::temp_directory_path() / "kobrant-browser-bench";
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string option = argv[i];
        const std::string value = argv[i + 1];
        if (option == "--entries")
            shape.entries = std::stoul(value);
        else if (option == "--folder-files")
            shape.folderFiles = std::stoul(value);
        else if (option == "--few")
            shape.few = std::stoul(value);
        else if (option == "--many")
            shape.many = std::stoul(value);
        else if (option == "--folders")
            folders = std::stoul(value);
        else if (option == "--rounds")
            rounds = std::stoi(value);
        else if (option == "--limit")
            limit = std::stod(value);
        else if (option == "--work")
            work = value;
    }
    if (shape.entries < shape.folderFiles + shape.few + shape.many + 10) {
        std::cerr << "kobrant_browser_bench: --entries must exceed the folder's files and the tagged ones\n";
        return 2;
    }
    std::filesystem::create_directories(work);
    const std::string generated = (work / "generated.dir").string();
    if (!writeGenerated(generated, shape)) {
        std::cerr << "kobrant_browser_bench: cannot write " << generated << '\n';
        return 1;
    }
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
    settle();
    if (!browser.widget()->isVisible()) {
        std::cerr << "kobrant_browser_bench: the browser does not show\n";
        return 1;
    }

    const double parse = parseSeconds(generated);
    Figures figures;
    for (int round = 0; round < rounds; ++round)
        Round(browser, generated, limit).run(figures, shape, folders);
    std::cout << "entries " << shape.entries << '\n'
              << "folder_files " << shape.folderFiles << '\n'
              << "few_results " << shape.few << '\n'
              << "many_results " << shape.many << '\n'
              << "rounds " << rounds << '\n'
              << "parse_seconds " << parse << '\n';
    figures.print();
    std::cout << "peak_resident_mb " << peakMegabytes() << '\n';

    Round(browser, generated, limit).load();
    browser.search.clear();
    measureSummaries(browser);

    // The records alone, made by an expansion in a container that no view lays out.
    QTreeView hiddenView;
    ICnrCtl container(&hiddenView);
    fillTopLevel(container);
    auto *bulk = static_cast<DirectoryItem *>(ICnrModel::recordAt(bulkRow(hiddenView)));
    const std::size_t heapBefore = heapInUse();
    bulk->branchExpanded(container);
    const std::size_t heapAfter = heapInUse();
    const auto made = static_cast<double>(shape.folderFiles);
    std::cout << "heap_bytes_per_record " << static_cast<double>(heapAfter - heapBefore) / std::max(made, 1.0) << '\n';
    std::filesystem::remove_all(work);
    // An action that never came to its end is a fault that the smoke run must show.
    return figures.allFinished() ? 0 : 1;
}
