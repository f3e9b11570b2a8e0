// kobrant_job_bench restore CATALOGUE NAMES ARCHIVE FOLDER
//   A restore through the job, in process: the main window with its browser, the catalogue loaded
//   through the load button, every name of the file NAMES (one a line) marked through its record as
//   the user's toggle marks it (its folders expanded first), then the Start button. Prints how long
//   the marking took and how long the job took from Start until it had ended, with TAPE naming
//   ARCHIVE, the catalogue in use (-D), the program folder's TAR.EXE, and FOLDER as the directory.
// kobrant_job_bench found CATALOGUE PIECE COUNT ARCHIVE FOLDER
//   The same restore with the files marked as a user finds them: the catalogue loaded, PIECE typed
//   into the search field and Enter pressed, Mark all found on its COUNT results, then Start.
//   Prints the seconds from Enter to every result listed, from the click on Mark all found until
//   the window is idle again (bench/support/UserAction.h), and of the job, and their sum.
// kobrant_job_bench flood LINES [ROUNDS (3)]
//   ROUNDS jobs whose archiver, a stand-in, writes LINES lines as fast as it can: prints the longest
//   time the user-interface thread went without turning its event loop while a job ran, the worst
//   of the rounds, and checks that every line reached the output list.
// kobrant_job_bench existing FILES
//   The walk of the marks that an extraction makes on the starter thread before it asks, with the
//   count of marked files already in the folder restored into, its costly part: FILES files in
//   folders of 1,000, all on disk, marked through their top folder; prints the seconds the walk
//   took (target: at most 1 s for 100,000).
// kobrant_job_bench listfile CATALOGUE
//   What Start works out from the marks before the archiver runs, on a marked top folder: the
//   catalogue loaded, the top-level folder "bulk" marked (Enter), then every top-level entry; for
//   each, the seconds of the list file with the expected work, and of the walk before an
//   extraction with its count of marked files already in an empty folder, and the list file's size.
// kobrant_job_bench start CATALOGUE FOLDER-NAME [ROUNDS (5)]
//   How long the user waits from Start until the job's first line, on a catalogue whose top-level
//   folder FOLDER-NAME is marked whole: an extraction into an empty folder, whose archiver, a
//   stand-in, prints one line at once. Prints the best and the median of ROUNDS runs.
// The job's message box is closed as soon as it shows, as a user pressing OK at once would.
#include "app/MainWindow.h"
#include "bench/support/StallMeter.h"
#include "bench/support/UserAction.h"
#include "browser/CatalogueBrowser.h"
#include "browser/DirectoryItem.h"
#include "browser/MarkCounts.h"
#include "browser/MarkedSummary.h"
#include "jobs/FreeSpace.h"
#include "jobs/ListFile.h"
#include "platform/ICnrCtl.h"
#include "platform/ICnrModel.h"
#include "platform/IListBox.h"
#include "platform/IResourceLibrary.h"
#include "platform/system/PrivateFolder.h"
#include "platform/system/ProgramDirectory.h"
#include "settings/Settings.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QTreeView>
#include <QWidget>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <limits>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// Serves the event loop until `done` holds; false when it has not after ten minutes.
bool runEventsUntil(const std::function<bool()> &done)
{
    const auto start = Clock::now();
    while (!done()) {
        if (secondsSince(start) > 600)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

// Closes every message box as soon as it shows; counts them.
class MessageBoxCloser
{
public:
    MessageBoxCloser()
    {
        QObject::connect(&poll, &QTimer::timeout, [this] {
            if (QWidget *box = QApplication::activeModalWidget(); box != nullptr && box->inherits("QMessageBox")) {
                ++closed;
                box->close();
            }
        });
        poll.start(1);
    }
    int closed = 0;

private:
    QTimer poll;
};

void loadCatalogue(CatalogueBrowser &browser, const std::string &path)
{
    browser.fileChooser = [path](QWidget *, const std::string &) { return std::optional<std::string>(path); };
    browser.loadButton.widget()->click();
    runEventsUntil([&browser] { return !browser.isLoading(); });
    QCoreApplication::processEvents();
}

// The view's row with the record text `name` directly below `parent`.
QModelIndex rowNamed(const QTreeView &view, const QModelIndex &parent, const std::string &name)
{
    const QAbstractItemModel &model = *view.model();
    for (int row = 0; row < model.rowCount(parent); ++row) {
        const QModelIndex index = model.index(row, 0, parent);
        if (ICnrModel::recordAt(index)->text() == name)
            return index;
    }
    return {};
}

// Marks the file at the "/"-separated `path` as the user does in the tree: opens each folder on
// the way, puts the cursor on the file and opens (toggles) it, and closes its folder again, as
// the tree view lays out every open row anew at each expansion. False when a row is missing.
bool markPath(ICnrCtl &container, const std::string &path)
{
    QTreeView &view = *container.widget();
    QModelIndex parent;
    std::size_t start = 0;
    while (true) {
        const std::size_t slash = path.find('/', start);
        const QModelIndex index = rowNamed(view, parent, path.substr(start, slash - start));
        if (!index.isValid())
            return false;
        if (slash == std::string::npos) {
            view.setCurrentIndex(index);
            emit view.activated(index);
            view.collapse(parent);
            return static_cast<const BrowserItem *>(ICnrModel::recordAt(index))->markState() == BrowserItem::marked;
        }
        view.expand(index);
        parent = index;
        start = slash + 1;
    }
}

// Opens the browser with the catalogue button, as the user does, loads `catalogue` in it, marks
// each of `names` and closes it; the seconds the marking took, or a negative number when a name
// has no record.
double markThroughTheBrowser(MainWindow &window, const std::string &catalogue, const std::vector<std::string> &names)
{
    double marking = -1;
    QTimer::singleShot(0, [&] {
        CatalogueBrowser &browser = window.browser;
        const auto loadStart = Clock::now();
        loadCatalogue(browser, catalogue);
        std::cerr << "catalogue loaded in " << secondsSince(loadStart) << " s\n";
        const auto start = Clock::now();
        const bool allMarked = std::all_of(names.begin(), names.end(),
                                           [&](const std::string &name) { return markPath(browser.container, name); });
        if (allMarked) {
            marking = secondsSince(start);
            std::cerr << names.size() << " files marked in " << marking << " s\n";
        }
        browser.closeButton.widget()->click();
    });
    window.catalogueButton.widget()->click();
    return marking;
}

std::vector<std::string> readNames(const std::string &path)
{
    std::vector<std::string> names;
    std::ifstream input(path);
    for (std::string line; std::getline(input, line);) {
        if (!line.empty())
            names.push_back(line);
    }
    return names;
}

void useSettings(const std::string &folder)
{
    settings = Settings{};
    settings.useCatalogue = 1;
    settings.verbose = 1;
    settings.compare = 0;
    settings.rewindTape = 0;
    settings.workingDirectory = folder;
}

// Presses Start and serves the job until it has shown its message box and the window is idle
// again; the seconds it took, or a negative number when it did not end.
double runJob(MainWindow &window, MessageBoxCloser &closer)
{
    const int boxesBefore = closer.closed;
    const auto start = Clock::now();
    window.startButton.widget()->click();
    if (!runEventsUntil([&] { return closer.closed > boxesBefore && window.startButton.isEnabled(); }))
        return -1;
    return secondsSince(start);
}

int restore(const std::string &catalogue, const std::string &namesFile, const std::string &archive,
            const std::string &folder)
{
    ::setenv("TAPE", archive.c_str(), 1);
    programDirectory = KOBRANT_PROGRAM_DIR "/";
    useSettings(folder);
    MainWindow window(100);
    // Shown, as a user has it: the output list draws what arrives.
    window.show();
    window.directoryField.setText(QString::fromLocal8Bit(folder));
    MessageBoxCloser closer;
    const std::vector<std::string> names = readNames(namesFile);
    const double marking = markThroughTheBrowser(window, catalogue, names);
    if (marking < 0 || markedFileCount != static_cast<int>(names.size())) {
        std::cerr << "marking failed: " << markedFileCount << " files are marked, not " << names.size() << '\n';
        return 1;
    }
    const double job = runJob(window, closer);
    if (job < 0) {
        std::cerr << "the job did not end\n";
        return 1;
    }
    std::cout << "marked_files " << names.size() << '\n'
              << "marking_seconds " << marking << '\n'
              << "job_seconds " << job << '\n'
              << "output_lines " << window.outputList().count() << '\n';
    return 0;
}

// Searches the browser for `piece` with Enter in the field and marks its results with Mark all
// found, both timed as the user waits for them; false when the search finds not `count`.
bool markFound(CatalogueBrowser &browser, const std::string &piece, std::size_t count, UserActionFigures &search,
               UserActionFigures &markAll)
{
    browser.search.field.setText(QString::fromUtf8(piece));
    search = timeUserAction([&browser] { pressKey(browser.search.field.widget(), Qt::Key_Return); },
                            [&browser, count] {
                                return !browser.search.isSearching() &&
                                       static_cast<std::size_t>(browser.search.resultCount()) == count;
                            });
    if (!search.finished)
        return false;
    // Mark all found works in steps between which the window answers: it is done once it has left them.
    markAll = timeUserAction([&browser] { browser.search.markFoundButton.widget()->click(); },
                             [&browser] { return !browser.search.isMarking(); });
    return markAll.finished;
}

int restoreFound(const std::string &catalogue, const std::string &piece, std::size_t count, const std::string &archive,
                 const std::string &folder)
{
    ::setenv("TAPE", archive.c_str(), 1);
    programDirectory = KOBRANT_PROGRAM_DIR "/";
    useSettings(folder);
    MainWindow window(100);
    window.show();
    window.directoryField.setText(QString::fromLocal8Bit(folder));
    MessageBoxCloser closer;
    UserActionFigures search;
    UserActionFigures markAll;
    bool found = false;
    QTimer::singleShot(0, [&] {
        CatalogueBrowser &browser = window.browser;
        loadCatalogue(browser, catalogue);
        found = markFound(browser, piece, count, search, markAll);
        browser.closeButton.widget()->click();
    });
    window.catalogueButton.widget()->click();
    if (!found || markedFileCount != static_cast<int>(count)) {
        std::cerr << "marking failed: " << markedFileCount << " files are marked, not " << count << '\n';
        return 1;
    }
    const double job = runJob(window, closer);
    if (job < 0) {
        std::cerr << "the job did not end\n";
        return 1;
    }
    std::cout << "marked_files " << count << '\n'
              << "search_seconds " << search.seconds << '\n'
              << "mark_all_found_seconds " << markAll.seconds << '\n'
              << "mark_all_found_stall_ms " << markAll.longestStallMilliseconds << '\n'
              << "job_seconds " << job << '\n'
              << "whole_seconds " << search.seconds + markAll.seconds + job << '\n';
    return 0;
}

// Times the list file with the expected work, and the walk before an extraction into
// `folder`, for the marks as they are; false when the list file cannot be written.
bool measureListFile(MainWindow &window, const std::string &folder, const std::string &what)
{
    const auto start = Clock::now();
    if (window.writeMarkedNames() != ListFileResult::written)
        return false;
    const double listSeconds = secondsSince(start);
    const auto walkStart = Clock::now();
    window.extractionMarks(folder, 4096);
    const double walkSeconds = secondsSince(walkStart);
    struct stat written
    {};
    ::fstat(listFileDescriptor(), &written);
    std::cout << what << "_list_file_seconds " << listSeconds << '\n'
              << what << "_list_file_bytes " << written.st_size << '\n'
              << what << "_extraction_walk_seconds " << walkSeconds << '\n';
    return true;
}

int listFile(const std::string &catalogue, const std::filesystem::path &work)
{
    const std::string folder = (work / "restore").string();
    std::filesystem::create_directories(folder);
    useSettings(folder);
    MainWindow window(100);
    window.show();
    bool measured = false;
    QTimer::singleShot(0, [&] {
        CatalogueBrowser &browser = window.browser;
        loadCatalogue(browser, catalogue);
        QTreeView &view = *browser.container.widget();
        std::vector<ICnrObj *> top;
        ICnrCtl::ObjectCursor children(browser.container, ICnrCtl::ObjectCursor::Walk::children);
        while (ICnrObj *record = children.next())
            top.push_back(record);
        const QModelIndex bulk = rowNamed(view, {}, "bulk");
        if (bulk.isValid()) {
            browser.container.open(ICnrModel::recordAt(bulk));
            measured = measureListFile(window, folder, "bulk_folder");
            browser.container.open(ICnrModel::recordAt(bulk));
        }
        for (ICnrObj *record : top)
            browser.container.open(record);
        measured = measured && measureListFile(window, folder, "every_top_level_entry");
        browser.closeButton.widget()->click();
    });
    window.catalogueButton.widget()->click();
    return measured ? 0 : 1;
}

int flood(long lines, int rounds, const std::filesystem::path &work)
{
    // A stand-in archiver that writes a line per member, as TAR.EXE -v does, for `lines` members.
    const std::filesystem::path program = work / "program";
    std::filesystem::create_directories(program);
    std::filesystem::create_directories(work / "restore");
    const std::filesystem::path archiver = program / "TAR.EXE";
    std::ofstream(archiver) << "#!/bin/sh\nexec awk 'BEGIN { for (i = 0; i < " << lines
                            << "; i++) printf \"x data/d%04d/f%03d.txt\\r\\n\", i / 1000, i % 1000 }'\n";
    std::filesystem::permissions(archiver, std::filesystem::perms::owner_all);
    const std::filesystem::path catalogue = work / "one.dir";
    std::ofstream(catalogue) << "-rw-r--r-- 1 user group 5 2024-01-01 12:00 one.txt\n";

    programDirectory = program.string() + "/";
    useSettings((work / "restore").string());
    MainWindow window(100);
    window.show();
    window.directoryField.setBytes(settings.workingDirectory);
    // The stand-in reads no archive; any readable one lets the job start.
    window.setArchive("/dev/null");
    MessageBoxCloser closer;
    if (markThroughTheBrowser(window, catalogue.string(), {"one.txt"}) < 0)
        return 1;

    double busiest = 0;
    double fastest = 1e9;
    for (int round = 0; round < rounds; ++round) {
        const int boxesBefore = closer.closed;
        const auto start = Clock::now();
        {
            const StallMeter meter;
            window.startButton.widget()->click();
            if (!runEventsUntil([&] { return closer.closed > boxesBefore; })) {
                std::cerr << "the job did not end\n";
                return 1;
            }
            busiest = std::max(busiest, meter.longestMilliseconds());
        }
        fastest = std::min(fastest, secondsSince(start));
        if (!runEventsUntil([&] { return window.startButton.isEnabled(); }))
            return 1;
        // The list holds the archiver's lines and the job's own last line.
        if (window.outputList().count() <= lines) {
            std::cerr << "only " << window.outputList().count() << " lines reached the output list, for " << lines
                      << " of the archiver\n";
            return 1;
        }
    }
    std::cout << "flood_lines " << lines << '\n'
              << "flood_seconds " << fastest << " (best of " << rounds << ")\n"
              << "longest_ui_busy_ms " << busiest << " (worst of " << rounds << "; target: at most 50)\n";
    return 0;
}

int existing(long files, const std::filesystem::path &work)
{
    const std::filesystem::path folder = work / "restore";
    std::ofstream catalogue(work / "existing.dir");
    for (long i = 0; i < files; ++i) {
        char name[64];
        std::snprintf(name, sizeof name, "data/d%04ld/f%03ld.txt", i / 1000, i % 1000);
        catalogue << "-rw-r--r-- 1 user group 5 2024-01-01 12:00 " << name << '\n';
        if (i % 1000 == 0)
            std::filesystem::create_directories((folder / name).parent_path());
        std::ofstream(folder / name).close();
    }
    catalogue.close();
    useSettings(folder.string());
    MainWindow window(100);
    window.show();
    if (markThroughTheBrowser(window, (work / "existing.dir").string(), {"data"}) < 0)
        return 1;
    const auto start = Clock::now();
    const std::uint64_t found = window.extractionMarks(folder.string(), 4096).existingFiles;
    const double seconds = secondsSince(start);
    if (found != static_cast<std::uint64_t>(files)) {
        std::cerr << "counted " << found << " existing files, not " << files << '\n';
        return 1;
    }
    std::cout << "existing_files " << found << '\n'
              << "walk_seconds " << seconds << " (target: at most 1 for 100,000)\n";
    return 0;
}

int firstLine(const std::string &catalogue, const std::string &folderName, int rounds,
              const std::filesystem::path &work)
{
    const std::filesystem::path program = work / "program";
    std::filesystem::create_directories(program);
    std::filesystem::create_directories(work / "restore");
    const std::filesystem::path archiver = program / "TAR.EXE";
    std::ofstream(archiver) << "#!/bin/sh\nprintf 'x first\\r\\n'\n";
    std::filesystem::permissions(archiver, std::filesystem::perms::owner_all);
    programDirectory = program.string() + "/";
    useSettings((work / "restore").string());
    MainWindow window(100);
    window.show();
    window.directoryField.setBytes(settings.workingDirectory);
    // The stand-in reads no archive; any readable one lets the job start.
    window.setArchive("/dev/null");
    // The made-up sizes of a large catalogue need more than any disk has: the room is that of the
    // folder's file system with no end to it, so that the need is worked out but asks nothing.
    window.freeSpaceProbe = [](const std::string &directory) {
        std::optional<FileSystemRoom> room = fileSystemRoomAt(directory);
        if (room) {
            room->freeBlocks = std::numeric_limits<std::uint64_t>::max();
            room->freeEntries.reset();
        }
        return room;
    };
    MessageBoxCloser closer;
    if (markThroughTheBrowser(window, catalogue, {folderName}) < 0) {
        std::cerr << "the catalogue has no top-level folder " << folderName << '\n';
        return 1;
    }
    std::vector<double> seconds;
    for (int round = 0; round < rounds; ++round) {
        window.outputList().removeAll();
        const int boxesBefore = closer.closed;
        const auto start = Clock::now();
        window.startButton.widget()->click();
        // A question the closer answers No ends the job before its archiver has run.
        if (!runEventsUntil([&] { return window.outputList().count() > 0 || closer.closed > boxesBefore; }) ||
            window.outputList().count() == 0) {
            std::cerr << "the job ended before its first line\n";
            return 1;
        }
        seconds.push_back(secondsSince(start));
        if (!runEventsUntil([&] { return closer.closed > boxesBefore && window.startButton.isEnabled(); }))
            return 1;
    }
    std::sort(seconds.begin(), seconds.end());
    const MarkedSummary marked = summarizeMarks(window.browser.container);
    std::cout << "marked_files " << marked.files << " in " << marked.directories << " directories\n"
              << "start_to_first_line_seconds " << seconds.front() << " (best of " << rounds << "), "
              << seconds[seconds.size() / 2] << " (median)\n";
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    const std::string mode = argc > 1 ? argv[1] : "";
    if (!((mode == "restore" && argc == 6) || (mode == "found" && argc == 7) || (mode == "listfile" && argc == 3) ||
          (mode == "flood" && (argc == 3 || argc == 4)) || (mode == "existing" && argc == 3) ||
          (mode == "start" && (argc == 4 || argc == 5)))) {
        std::cerr << "usage: kobrant_job_bench restore CATALOGUE NAMES ARCHIVE FOLDER\n"
                     "       kobrant_job_bench found CATALOGUE PIECE COUNT ARCHIVE FOLDER\n"
                     "       kobrant_job_bench listfile CATALOGUE\n"
                     "       kobrant_job_bench flood LINES [ROUNDS]\n"
                     "       kobrant_job_bench existing FILES\n"
                     "       kobrant_job_bench start CATALOGUE FOLDER-NAME [ROUNDS]\n";
        return 2;
    }
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication application(argc, argv);
    if (!IResourceLibrary::load(QStringLiteral(KOBRANT_PROGRAM_DIR "/Kobrant.dll"))) {
        std::cerr << "kobrant_job_bench: Kobrant.dll is missing in " KOBRANT_PROGRAM_DIR "\n";
        return 1;
    }
    const PrivateFolder folder("kobrant-job-bench");
    if (!folder.isValid()) {
        std::cerr << "kobrant_job_bench: no folder can be made from " << folder.triedPattern() << "\n";
        return 1;
    }
    const std::filesystem::path work(folder.folderPath());
    listFolderDescriptor = folder.descriptor();
    int result = 0;
    if (mode == "restore")
        result = restore(argv[2], argv[3], argv[4], argv[5]);
    else if (mode == "listfile")
        result = listFile(argv[2], work);
    else if (mode == "found")
        result = restoreFound(argv[2], argv[3], std::stoul(argv[4]), argv[5], argv[6]);
    else if (mode == "flood")
        result = flood(std::atol(argv[2]), argc == 4 ? std::atoi(argv[3]) : 3, work);
    else if (mode == "start")
        result = firstLine(argv[2], argv[3], argc == 5 ? std::atoi(argv[4]) : 5, work);
    else
        result = existing(std::atol(argv[2]), work);
    deleteListFile();
    listFolderDescriptor = -1;
    return result;
}
