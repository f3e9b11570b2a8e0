/*
 * Checks the way from marks in the browser's tree to the bytes of the list file. Tests build a
 * catalogue, fill the tree, mark records, and let write() run writeListFile() on another thread;
 * then they compare its result, the file and sometimes the counts. The folder is handed over
 * through the shared listFolderDescriptor and not as a path, so the fixture sets it before a test
 * and clears it afterwards. Several tests build the catalogue by hand or load it from a file
 * instead of calling load().
 */
#include "jobs/ListFile.h"

#include "browser/CatalogueBrowser.h"
#include "browser/TopLevelFill.h"
#include "catalogue/NameEscape.h"
#include "jobs/ExpectedWork.h"
#include "platform/system/UniqueFd.h"
#include "tests/browser/BrowserTree.h"
#include "tests/support/ProgramStateGuard.h"
#include "tests/support/TestApplication.h"

#include <QTest>
#include <QTreeView>

#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/resource.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using Lines = std::vector<std::string>;

// Binary mode keeps the carriage returns visible to the comparison. A file that cannot be opened
// gives an empty string, just as an empty file does, so callers check the result of write() as
// well.
std::string fileBytes(const fs::path &path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

class ListFileTest : public testing::Test
{
protected:
    void SetUp() override
    {
        fs::create_directories(folder);
        // The folder must exist before this. O_DIRECTORY makes the open fail on anything but a
        // directory, and O_CLOEXEC closes the descriptor in a program started by exec.
        folderDescriptor.reset(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        listFolderDescriptor = folderDescriptor.get();
    }
    void TearDown() override
    {
        // The list file is deleted while listFolderDescriptor still refers to the folder. The
        // shared number is then cleared before its owner gives the descriptor up, so it does not
        // name a closed one, and the folder goes last.
        browser.container.deleteAllObjects();
        deleteListFile();
        listFolderDescriptor = -1;
        folderDescriptor.reset();
        fs::remove_all(folder);
    }

    // The catalogue of `paths` in the browser's tree, with the branches of `expanded` opened and
    // the records of `toggled` opened (marked or unmarked) as a user does, in that order.
    void load(const Lines &paths, const Lines &expanded, const Lines &toggled)
    {
        // The order matters: at() finds only records that the earlier steps have put in the tree.
        // A parent therefore stands ahead of its child in `expanded`, as "docs" does before
        // "docs/guide", and branches are opened before anything is marked.
        makeCatalogue(paths);
        fillTopLevel(browser.container);
        for (const std::string &chain : expanded)
            at(chain)->branchExpanded(browser.container);
        for (const std::string &chain : toggled)
            at(chain)->opened(browser.container);
    }

    BrowserItem *at(const std::string &chain) const
    {
        BrowserItem *record = recordAt(browser.container, chain);
        // An ASSERT cannot be used in a function that returns a value, so this records the failure
        // with the chain and carries on.
        EXPECT_NE(record, nullptr) << chain;
        return record;
    }

    // Writes the list file on a thread of its own, as a job does, with the work its names stand
    // for into writtenWork.
    ListFileResult write()
    {
        // The job writes to this local through a reference, which relies on runOffUiThread()
        // returning only after the job has ended.
        ListFileResult result = ListFileResult::notCreated;
        runOffUiThread([this, &result] { result = writeListFile(browser, writtenWork); });
        return result;
    }

    ExpectedWork writtenWork;
    // Members are built in the order declared and destroyed in reverse, so the guard is there
    // before the window and the browser and outlives both.
    const ProgramStateGuard programState;
    // The process id keeps test processes that run at the same time out of one another's folder.
    const fs::path folder = fs::temp_directory_path() / ("kobrant-list-file-" + std::to_string(::getpid()));
    // The tests reach the file by this path, while writeListFile() is given none; the test that
    // moves the folder depends on the difference.
    const fs::path listFileName = folder / listFileLeafName;
    UniqueFd folderDescriptor;
    IFrameWindow owner{100};
    CatalogueBrowser browser{owner};
};

// One row of marks and the exact bytes they must give. A chain named twice in `toggled` is marked
// and then unmarked.
struct MarkCase
{
    const char *what;
    Lines catalogue;
    Lines expanded;
    Lines toggled;
    std::string expected;
};

TEST_F(ListFileTest, WritesOneLineForEachMarkedFileAndFullyMarkedDirectory)
{
    const Lines tree = {
        "docs/guide/intro.txt", "docs/notes.txt", "src/lib/util.c", "src/lib/deep/x.c", "src/a.c", "src/b.c", "readme",
        "my file.txt"};
    // The partly marked case toggles src/a.c first and src/lib second, yet expects src/lib first:
    // the lines follow the tree and not the order of marking. Marking docs gives the one line
    // "docs", though intro.txt and notes.txt lie below it.
    const MarkCase cases[] = {
        {"a marked directory stands for everything below it", tree, {"docs", "docs/guide"}, {"docs"}, "docs\r\n"},
        {"a marked top-level file", tree, {}, {"readme"}, "readme\r\n"},
        {"a partly marked directory gives its marked file and directory in the tree's order",
         tree,
         {"src"},
         {"src/a.c", "src/lib"},
         "src/lib\r\nsrc/a.c\r\n"},
        {"partly marked directories inside partly marked ones are entered",
         tree,
         {"src", "src/lib"},
         {"src/lib/util.c"},
         "src/lib/util.c\r\n"},
        {"a blank inside a name stays", tree, {}, {"my file.txt"}, "my file.txt\r\n"},
        {"a mark taken back writes nothing", tree, {"src"}, {"src/a.c", "src/a.c"}, ""},
        {"nothing marked gives an empty file", tree, {}, {}, ""},
    };
    for (const MarkCase &each : cases) {
        SCOPED_TRACE(each.what);
        load(each.catalogue, each.expanded, each.toggled);
        EXPECT_EQ(write(), ListFileResult::written);
        EXPECT_EQ(fileBytes(listFileName), each.expected);
        // Empties the tree so that the next case fills it from nothing; TearDown does the same
        // again after the last case.
        browser.container.deleteAllObjects();
    }
}

// Names that differ only in case are two entries from the catalogue file to the list file: the
// real browser loads them, shows each, and the user's Enter on one marks that one alone.
TEST_F(ListFileTest, CaseTwinsAreShownMarkedCountedAndWrittenEachAlone)
{
    // The sizes 100, 20 and 3 differ so that a byte total tells which files were counted: 120 can
    // only be the two files below Projects.
    const fs::path catalogue = folder / "twins.dir";
    std::ofstream(catalogue, std::ios::binary) << "drwxr-xr-x 1 u g 0 2024-01-01 12:00 Projects/\n"
                                                  "-rw-r--r-- 1 u g 100 2024-01-01 12:00 Projects/Budget.ods\n"
                                                  "-rw-r--r-- 1 u g 20 2024-01-01 12:00 Projects/budget.ods\n"
                                                  "drwxr-xr-x 1 u g 0 2024-01-01 12:00 projects/\n"
                                                  "-rw-r--r-- 1 u g 3 2024-01-01 12:00 projects/Budget.ods\n";
    QTreeView &view = *browser.container.widget();
    browser.show();
    const struct
    {
        std::string marked;
        // The number in brackets is the state of the mark: 0 for none, 1 for marked, 2 for a
        // directory with only some of its contents marked. Marking Projects/budget.ods thus gives
        // 2 on Projects and 0 on its twin.
        Lines tree;
        // Directories, files and bytes. Marking Projects gives {1, 2, 120}, while its `work` below
        // is {3, 120}, since there the directory and its two files are counted together.
        MarkedSummary summary;
        std::string listed;
        // The members the archiver is expected to name, a directory with everything below it.
        ExpectedWork work;
    } cases[] = {
        {"Projects/budget.ods",
         {"Projects/ (2)", "  Budget.ods (0)", "  budget.ods (1)", "projects/ (0)", "  Budget.ods (0)"},
         {0, 1, 20},
         "Projects/budget.ods\r\n",
         {1, 20}},
        {"Projects/Budget.ods",
         {"Projects/ (2)", "  Budget.ods (1)", "  budget.ods (0)", "projects/ (0)", "  Budget.ods (0)"},
         {0, 1, 100},
         "Projects/Budget.ods\r\n",
         {1, 100}},
        {"projects",
         {"Projects/ (0)", "  Budget.ods (0)", "  budget.ods (0)", "projects/ (1)", "  Budget.ods (1)"},
         {1, 1, 3},
         "projects\r\n",
         {2, 3}},
        {"Projects",
         {"Projects/ (1)", "  Budget.ods (1)", "  budget.ods (1)", "projects/ (0)", "  Budget.ods (0)"},
         {1, 2, 120},
         "Projects\r\n",
         {3, 120}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.marked);
        browser.load(catalogue.string());
        // Loading goes on after load() returns and needs the event loop, so the records may be
        // looked up only once it has ended.
        pumpEventsUntil([this] { return !browser.isLoading(); });
        // Keys act on the view's current item, so it is set before each key: Right expands
        // Projects, then Return marks the record of the case.
        view.setCurrentIndex(viewIndexOf(view, at("Projects")));
        QTest::keyClick(&view, Qt::Key_Right);
        view.setCurrentIndex(viewIndexOf(view, at(c.marked)));
        QTest::keyClick(&view, Qt::Key_Return);
        EXPECT_EQ(recordLines(browser.container), c.tree);
        EXPECT_EQ(browser.markedSummary(), c.summary);
        ASSERT_EQ(write(), ListFileResult::written);
        EXPECT_EQ(fileBytes(listFileName), c.listed);
        EXPECT_EQ(writtenWork, c.work);
    }
}

// Links, pipes, devices and sockets are marked and written as files are: a line of their own
// names each, the link itself and not its target.
TEST_F(ListFileTest, EveryKindOfFileIsWrittenAsAFileIs)
{
    // The catalogue is built by hand here because the entries need a kind and a link target. The
    // totals are computed after the last entry is added and before the tree is filled.
    clearCatalogue();
    const auto add = [](const char *path, EntryKind kind, const char *target = "") {
        EntryDetails details;
        details.kind = kind;
        addFilePath(path, details, target);
    };
    add("dev/console", EntryKind::characterDevice);
    add("dev/initctl", EntryKind::namedPipe);
    add("dev/log", EntryKind::socket);
    add("dev/sda", EntryKind::blockDevice);
    add("etc/hosts", EntryKind::regularFile);
    add("etc/hosts.bak", EntryKind::hardLink, "etc/hosts");
    add("latest", EntryKind::symbolicLink, "backups/2024");
    computeDirectoryTotals();
    fillTopLevel(browser.container);
    for (const char *chain : {"dev", "etc"})
        at(chain)->branchExpanded(browser.container);
    // dev/console and etc/hosts stay unmarked on purpose. With all their files marked, dev and etc
    // would be written as one line each and the kinds below them would not show.
    for (const char *chain : {"dev/initctl", "dev/log", "dev/sda", "etc/hosts.bak", "latest"})
        at(chain)->opened(browser.container);
    ASSERT_EQ(write(), ListFileResult::written);
    EXPECT_EQ(fileBytes(listFileName), "dev/initctl\r\ndev/log\r\ndev/sda\r\netc/hosts.bak\r\nlatest\r\n");
    // Two directories are partly marked, dev and etc, and five entries are marked.
    EXPECT_EQ(markCounts(), std::make_pair(2, 5));
}

TEST_F(ListFileTest, NamesWithLineEndsOrBackslashesAreEscapedAndDecodeToTheirPaths)
{
    // The unmarked file g keeps its directory partly marked, so f is written with its whole path.
    // The last name holds a real backslash followed by n, which must not come back as a line feed.
    const Lines names = {"dir\\with\\backslash/f",
                         "dir\\with\\backslash/g",
                         "line\nfeed",
                         "carriage\rreturn",
                         "tab\there",
                         "\\n literal"};
    load(names, {"dir\\with\\backslash"},
         {"dir\\with\\backslash/f", "line\nfeed", "carriage\rreturn", "tab\there", "\\n literal"});
    ASSERT_EQ(write(), ListFileResult::written);

    const std::string bytes = fileBytes(listFileName);
    EXPECT_EQ(bytes,
              "dir\\\\with\\\\backslash/f\r\ncarriage\\rreturn\r\nline\\nfeed\r\ntab\there\r\n\\\\n literal\r\n");
    Lines decoded;
    std::istringstream lines(bytes);
    // getline() cuts at line feeds, and those inside names are escaped, so one call takes one
    // whole name and leaves just the carriage return. unquoteName() then decodes the line in
    // place.
    for (std::string line; std::getline(lines, line);) {
        line.pop_back(); // the carriage return of the line end
        EXPECT_TRUE(unquoteName(line)) << line;
        decoded.push_back(line);
    }
    EXPECT_EQ(decoded, (Lines{"dir\\with\\backslash/f", "carriage\rreturn", "line\nfeed", "tab\there", "\\n literal"}));
}

// A file marked below 100,000 directories, one inside the next and each with a file of its own
// besides, leaves them all partly marked: the walk of the marks goes down through every one of
// them, without recursion, to the whole path.
TEST_F(ListFileTest, AFileMarkedFarDownADeepChainIsWrittenWithItsWholePath)
{
    constexpr int depth = 100000;
    std::string directories;
    for (int level = 0; level < depth; ++level)
        directories += "d/";
    makeCatalogue({directories + "leaf"});
    // Goes down from the root's "d" to the deepest one, where find() gives null, and adds a file
    // "x" at each level. Without these files a mark on the leaf would mark the whole chain, and
    // the list would hold only "d".
    for (CatalogueDirectory *directory = catalogueRoot.subdirectories.find("d"); directory != nullptr;
         directory = directory->subdirectories.find("d"))
        addFile(*directory, "x", {});
    computeDirectoryTotals();
    fillTopLevel(browser.container);
    ICnrObj *record = at("d");
    // Opens one branch and steps to its first child, the nested directory and at the end the leaf,
    // which must both come before "x". The loop ends at the first record that is not a directory,
    // and the assertion after it checks which one that is.
    while (static_cast<BrowserItem *>(record)->kind() == BrowserItem::Kind::directory) {
        record->branchExpanded(browser.container);
        record = ICnrCtl::ObjectCursor(browser.container, ICnrCtl::ObjectCursor::Walk::children, record).next();
    }
    ASSERT_EQ(record->text(), "leaf");
    record->opened(browser.container);
    EXPECT_EQ(markCounts(), std::make_pair(depth, 1));
    EXPECT_EQ(write(), ListFileResult::written);
    const std::string written = fileBytes(listFileName);
    // Compared with == and not EXPECT_EQ, so that a failure prints 100 characters and not both
    // strings of 200,006.
    EXPECT_TRUE(written == directories + "leaf\r\n") << written.substr(0, 100);
}

TEST_F(ListFileTest, AnExistingFileIsOverwrittenNotAppendedTo)
{
    // The old content is far longer than the 8 bytes that replace it, so a file that was not cut
    // short would still end in x. The temporary stream is closed at the end of this statement.
    std::ofstream(listFileName) << std::string(1000, 'x');
    load({"readme"}, {}, {"readme"});
    ASSERT_EQ(write(), ListFileResult::written);
    EXPECT_EQ(fileBytes(listFileName), "readme\r\n");
}

TEST_F(ListFileTest, AFileThatCannotBeCreatedIsReportedAsNotCreated)
{
    // Leaves the writer without a folder to create the file in, although the folder itself is
    // still there.
    listFolderDescriptor = -1;
    load({"readme"}, {}, {"readme"});
    EXPECT_EQ(write(), ListFileResult::notCreated);
    EXPECT_FALSE(fs::exists(listFileName));
    EXPECT_EQ(listFileDescriptor(), -1);
}

// The file is written into the folder that the descriptor holds and is read back through the
// descriptor kept for the archiver, whatever the folder's path names meanwhile; a link in the
// file's own place is not followed.
TEST_F(ListFileTest, TheFileGoesThroughTheHeldFolderAndItsDescriptorOnly)
{
    const fs::path moved = folder.string() + "-moved";
    const fs::path theirs = folder.string() + "-theirs";
    fs::create_directory(theirs);
    // The descriptor opened in SetUp follows the directory to its new name, while the old path now
    // leads through a link to another directory. Only a writer that uses the path would put the
    // file into `theirs`.
    fs::rename(folder, moved);
    fs::create_directory_symlink(theirs, folder);
    load({"readme"}, {}, {"readme"});

    ASSERT_EQ(write(), ListFileResult::written);
    EXPECT_TRUE(fs::is_empty(theirs)) << "written through the link put in the folder's place";
    EXPECT_EQ(fileBytes(moved / listFileLeafName), "readme\r\n");
    // Opening this path opens the descriptor's file anew from its start, so the position the
    // writer left behind does not matter.
    EXPECT_EQ(fileBytes("/proc/self/fd/" + std::to_string(listFileDescriptor())), "readme\r\n");
    deleteListFile();
    EXPECT_EQ(listFileDescriptor(), -1);
    EXPECT_FALSE(fs::exists(moved / listFileLeafName));

    // The link points to a file that does not exist. An open that followed it would create
    // "planted", which is why its absence is checked.
    fs::create_symlink(theirs / "planted", moved / listFileLeafName);
    EXPECT_EQ(write(), ListFileResult::notCreated);
    EXPECT_FALSE(fs::exists(theirs / "planted"));

    // Removes the link and not the directory behind it, then puts the real folder back under its
    // name for TearDown.
    fs::remove(folder);
    fs::rename(moved, folder);
    fs::remove_all(theirs);
}

TEST_F(ListFileTest, AFailedWriteIsReportedAndDeletesTheFile)
{
    // Gives 890 bytes of list: ten lines of 8 bytes and ninety of 9.
    Lines names;
    for (int index = 0; index < 100; ++index)
        names.push_back("name-" + std::to_string(index));
    load(names, {}, names);

    // The file system refuses everything past 64 bytes; a write past it fails instead of
    // raising SIGXFSZ.
    rlimit saved{};
    getrlimit(RLIMIT_FSIZE, &saved);
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    // Only the soft limit is lowered. An ordinary process can raise that again up to the hard
    // limit, but could not undo a lowered hard limit.
    small.rlim_cur = 64;
    setrlimit(RLIMIT_FSIZE, &small);
    const ListFileResult result = write();
    // The limit and then the signal handler are restored before anything is checked, as the limit
    // holds for the whole process, including a test report written to a file.
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previousHandler);

    EXPECT_EQ(result, ListFileResult::writeFailed);
    EXPECT_FALSE(fs::exists(listFileName));
}

} // namespace
