// A restore as the user does it, in process: the main window and its browser driven with Qt Test
// key and mouse input, the build's real TAR.EXE on an archive made by GNU tar. The files that come
// back equal what GNU tar extracts for the same names; a compare of the same marks reports the one
// file changed since. The same road outside the process, through the accessibility bus, is
// tests/e2e/restore_test.py.
#include "app/MainWindow.h"

#include "catalogue/Catalogue.h"
#include "jobs/Job.h"
#include "jobs/ListFile.h"
#include "platform/IResourceLibrary.h"
#include "platform/system/PrivateFolder.h"
#include "platform/system/ProgramDirectory.h"
#include "settings/Settings.h"
#include "tests/support/JobStandIns.h"
#include "tests/support/MessageBoxAnswerer.h"
#include "tests/support/ModalWindows.h"
#include "tests/support/ProgramStateGuard.h"
#include "tests/support/TestApplication.h"
#include "tests/support/TestFiles.h"

#include "browser/EntryText.h"

#include <QApplication>
#include <QCheckBox>
#include <QFont>
#include <QLabel>
#include <QListView>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTreeView>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

std::string quoted(const fs::path &path)
{
    return "'" + path.string() + "'";
}

// Every entry below `top`: its type and permissions, its owner, and its contents or link target
// and time, a line each by path.
std::map<std::string, std::string> snapshot(const fs::path &top)
{
    std::map<std::string, std::string> entries;
    for (const fs::directory_entry &entry : fs::recursive_directory_iterator(top)) {
        struct stat status = {};
        lstat(entry.path().c_str(), &status);
        std::ostringstream line;
        line << std::oct << status.st_mode << std::dec << ' ' << status.st_uid << ':' << status.st_gid;
        if (S_ISREG(status.st_mode))
            line << ' ' << status.st_mtime << " [" << readFile(entry.path()) << ']';
        else if (S_ISLNK(status.st_mode))
            line << ' ' << status.st_mtime << " -> " << fs::read_symlink(entry.path()).string();
        entries[fs::relative(entry.path(), top).string()] = line.str();
    }
    return entries;
}

class RestoreThreadedTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(temporary.isValid());
        makeArchive();
        settings.rewindTape = 0;
        settings.workingDirectory = (root / "restore").string();
        fs::create_directory(root / "restore");
        previousDirectory = fs::current_path();
        programDirectory = KOBRANT_PROGRAM_DIR "/";
        listFolderDescriptor = temporary.descriptor();
        setenv("TAPE", archive().c_str(), 1);
        window.emplace(100);
    }

    void TearDown() override
    {
        window.reset();
        unsetenv("TAPE");
        fs::current_path(previousDirectory);
        deleteListFile();
        listFolderDescriptor = -1;
    }

    fs::path archive() const { return root / "archive.tar"; }
    fs::path catalogue() const { return root / "archive.dir"; }

    // A small tree with awkward names, archived by GNU tar, and its catalogue by TAR.EXE -t -R.
    void makeArchive()
    {
        const fs::path tree = root / "tree";
        for (const char *name : {"plain.txt", " leading blank.txt", "new\nline.txt", "back\\slash.txt",
                                 "caf\xc3\xa9.txt", "old/notes.txt"})
            writeFile(tree / "docs" / name, std::string(name) + " text\n");
        fs::create_symlink("plain.txt", tree / "docs" / "link to plain");
        fs::create_directories(tree / "docs" / "empty folder");
        for (const char *name : {"main.c", "util.c", "lib/one.c", "lib/two.c"})
            writeFile(tree / "src" / name, std::string("// ") + name + "\n");
        writeFile(tree / "README", "read me\n");
        for (const char *twin : {"Budget.ods", "budget.ods"})
            writeFile(tree / "twins" / twin, std::string("the ") + twin + " of the twins\n");
        ASSERT_EQ(
            std::system(("tar -C " + quoted(tree) + " --sort=name -cf " + quoted(archive()) + " README docs src twins")
                            .c_str()),
            0);
        ASSERT_EQ(
            std::system(
                (KOBRANT_PROGRAM_DIR "/TAR.EXE -t -R -f " + quoted(archive()) + " > " + quoted(catalogue())).c_str()),
            0);
    }

    // Opens the browser with its button and runs `inside` while it shows, then closes it.
    void inBrowser(const std::function<void(CatalogueBrowser &, QTreeView &)> &inside)
    {
        CatalogueBrowser &browser = window->browser;
        useTheBrowser(browser, window->catalogueButton, [&] { inside(browser, *browser.container.widget()); });
    }

    static void loadCatalogue(CatalogueBrowser &browser, const fs::path &file)
    {
        browser.fileChooser = [file](QWidget *, const std::string &) { return std::optional<std::string>(file); };
        QTest::mouseClick(browser.loadButton.widget(), Qt::LeftButton);
        pumpEventsUntil([&browser] { return !browser.isLoading(); });
    }

    static QString currentText(const QTreeView &tree) { return tree.currentIndex().data().toString(); }

    // Moves the cursor to `path` with Home, Down and Right, opening the folders on the way, and
    // presses Enter on it.
    static void markWithTheKeyboard(QTreeView &tree, const QStringList &path)
    {
        moveWithTheKeyboard(tree, path);
        QTest::keyClick(&tree, Qt::Key_Return);
    }

    static void moveWithTheKeyboard(QTreeView &tree, const QStringList &path)
    {
        tree.setFocus();
        QTest::keyClick(&tree, Qt::Key_Home);
        for (int depth = 0; depth < path.size(); ++depth) {
            if (depth > 0)
                QTest::keyClick(&tree, Qt::Key_Down);
            for (int step = 0; step < 100 && currentText(tree) != path[depth]; ++step)
                QTest::keyClick(&tree, Qt::Key_Down);
            ASSERT_EQ(currentText(tree), path[depth]) << "no row for " << path.join('/').toStdString();
            // Right on a folder already open would step into it.
            if (depth + 1 < path.size() && !tree.isExpanded(tree.currentIndex()))
                QTest::keyClick(&tree, Qt::Key_Right);
        }
    }

    void runJob()
    {
        QTest::mouseClick(window->startButton.widget(), Qt::LeftButton);
        pumpEventsUntil([this] {
            return jobPhase == JobPhase::idle && !window->starterThread.isRunning() && !window->jobThread.isRunning();
        });
    }

    // Turns the options' compare check box over and confirms with OK.
    void toggleCompare()
    {
        useTheDialog(window->optionsButton, [](QWidget *dialog) {
            QTest::keyClick(dialog->findChild<QWidget *>(QStringLiteral("compare")), Qt::Key_Space);
            QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("okButton")), Qt::LeftButton);
        });
    }

    QStringList lines()
    {
        QStringList texts;
        for (int index = 0; index < window->outputList().count(); ++index)
            texts.append(window->outputList().itemText(index));
        return texts;
    }

    QProgressBar &progressBar() const { return *window->widget()->findChild<QProgressBar *>("progressBar"); }
    QString progressText() const { return window->widget()->findChild<QLabel *>("progressLabel")->text(); }

    // The sum of the sizes of the regular files restored.
    std::uintmax_t restoredBytes() const
    {
        std::uintmax_t bytes = 0;
        for (const fs::directory_entry &entry : fs::recursive_directory_iterator(root / "restore"))
            if (entry.is_regular_file() && !entry.is_symlink())
                bytes += entry.file_size();
        return bytes;
    }

    const ProgramStateGuard programState;
    const PrivateFolder temporary{"kobrant-restore"};
    const fs::path root = temporary.folderPath();
    fs::path previousDirectory;
    std::optional<MainWindow> window;
    MessageBoxAnswerer answerer;
};

const std::vector<QStringList> markedPaths = {{"docs"}, {"README"}, {"src", "lib", "two.c"}, {"src", "main.c"}};

TEST_F(RestoreThreadedTest, RestoresWhatGnuTarExtractsAndComparesTheChangeSince)
{
    inBrowser([this](CatalogueBrowser &browser, QTreeView &tree) {
        loadCatalogue(browser, catalogue());
        for (const QStringList &path : markedPaths)
            markWithTheKeyboard(tree, path);
    });
    ASSERT_TRUE(window->startButton.isEnabled());

    runJob();
    EXPECT_EQ(answerer.texts(), QStringList{IResourceLibrary::loadString(402)});
    std::string names;
    for (const QStringList &path : markedPaths)
        names += path.join('/').toStdString() + '\n';
    writeFile(root / "names", names);
    fs::create_directory(root / "gnu");
    ASSERT_EQ(std::system(("tar -C " + quoted(root / "gnu") + " -x -p -f " + quoted(archive()) + " -T " +
                           quoted(root / "names"))
                              .c_str()),
              0);
    EXPECT_EQ(snapshot(root / "restore"), snapshot(root / "gnu"));
    EXPECT_TRUE(fs::exists(root / "restore" / "docs" / "new\nline.txt"));

    // One restored file changes in its contents only, keeping its size and time; the options
    // switch to compare with OK; the same marks compare.
    const fs::path changed = root / "restore" / "src" / "main.c";
    const fs::file_time_type time = fs::last_write_time(changed);
    writeFile(changed, "// MAIN.C\n");
    fs::last_write_time(changed, time);
    toggleCompare();
    ASSERT_EQ(window->startButton.text(), IResourceLibrary::loadString(412));

    answerer.boxes.clear();
    runJob();
    const QStringList output = lines();
    EXPECT_EQ(output.filter(QStringLiteral("differ")), QStringList{QStringLiteral("src/main.c: Contents differ")});
    EXPECT_TRUE(output.contains(QStringLiteral("Kobrant: ") + IResourceLibrary::loadString(404) + QStringLiteral("1")));
    EXPECT_FALSE(fs::exists(root / listFileLeafName));
}

// Names that differ only in case are two members: marking one of the twins restores that one file
// alone, as GNU tar extracts that one name.
TEST_F(RestoreThreadedTest, MarkingOneOfTwoCaseTwinsRestoresThatOneAlone)
{
    for (const char *twin : {"budget.ods", "Budget.ods"}) {
        SCOPED_TRACE(twin);
        const fs::path restore = root / "restore";
        fs::remove_all(restore);
        fs::create_directory(restore);
        inBrowser([&](CatalogueBrowser &browser, QTreeView &tree) {
            loadCatalogue(browser, catalogue());
            markWithTheKeyboard(tree, {QStringLiteral("twins"), QString::fromUtf8(twin)});
        });
        answerer.boxes.clear();
        runJob();
        EXPECT_EQ(answerer.texts(), QStringList{IResourceLibrary::loadString(402)});

        const fs::path gnu = root / "gnu";
        fs::remove_all(gnu);
        fs::create_directory(gnu);
        writeFile(root / "names", std::string("twins/") + twin + '\n');
        ASSERT_EQ(
            std::system(
                ("tar -C " + quoted(gnu) + " -x -p -f " + quoted(archive()) + " -T " + quoted(root / "names")).c_str()),
            0);
        EXPECT_EQ(snapshot(restore), snapshot(gnu));
        EXPECT_EQ(readFile(restore / "twins" / twin), std::string("the ") + twin + " of the twins\n");
        EXPECT_EQ(std::distance(fs::directory_iterator(restore / "twins"), fs::directory_iterator()), 1);
    }
}

TEST_F(RestoreThreadedTest, ProgressReachesItsEndOnARealRestore)
{
    inBrowser([this](CatalogueBrowser &browser, QTreeView &tree) {
        loadCatalogue(browser, catalogue());
        for (const QStringList &path : markedPaths)
            markWithTheKeyboard(tree, path);
    });
    EXPECT_FALSE(progressBar().isVisible());

    runJob();
    ASSERT_EQ(answerer.texts(), QStringList{IResourceLibrary::loadString(402)});
    EXPECT_TRUE(progressBar().isVisible());
    EXPECT_EQ(progressBar().value(), progressBar().maximum());
    EXPECT_GT(progressBar().maximum(), 0);
    // docs/ with old/, empty folder/, six files and the symbolic link, README, src/lib/two.c and
    // src/main.c; the folders made on the way (src/) are no members.
    const QString size = readableSize(restoredBytes());
    EXPECT_TRUE(progressText().startsWith(QStringLiteral("13 of 13 members, %1 of %1, 0:0").arg(size)))
        << progressText().toStdString();
}

TEST_F(RestoreThreadedTest, WithOnlyErrorsListedTheProgressTellsTheTimeAlone)
{
    settings.verbose = 0;
    inBrowser([this](CatalogueBrowser &browser, QTreeView &tree) {
        loadCatalogue(browser, catalogue());
        markWithTheKeyboard(tree, {"docs"});
    });
    runJob();
    EXPECT_TRUE(fs::exists(root / "restore" / "docs" / "plain.txt"));
    EXPECT_TRUE(progressText().startsWith(QStringLiteral("Working, 0:0"))) << progressText().toStdString();
    EXPECT_EQ(progressBar().value(), progressBar().maximum());
}

// The entry whose contents changed and the one deleted since a restore show in the tree after a
// compare, the deleted one inside a branch first opened after the compare, and in the list of
// differences; the next job clears them.
TEST_F(RestoreThreadedTest, ACompareShowsTheChangedAndTheMissingEntriesInTheTree)
{
    inBrowser([this](CatalogueBrowser &browser, QTreeView &tree) {
        loadCatalogue(browser, catalogue());
        markWithTheKeyboard(tree, {"src"});
        EXPECT_FALSE(browser.differencesView.onlyDifferences.isEnabled());
    });
    runJob();
    const fs::path changed = root / "restore" / "src" / "main.c";
    const fs::file_time_type time = fs::last_write_time(changed);
    writeFile(changed, "// MAIN.C\n");
    fs::last_write_time(changed, time);
    fs::remove(root / "restore" / "src" / "lib" / "one.c");
    toggleCompare();
    runJob();

    const QString missing = QStringLiteral("Warning: Cannot stat: No such file or directory");
    inBrowser([&](CatalogueBrowser &browser, QTreeView &tree) {
        const auto expectShown = [&tree](const QStringList &path, const QString &words) {
            moveWithTheKeyboard(tree, path);
            const QModelIndex current = tree.currentIndex();
            EXPECT_EQ(current.data(Qt::ToolTipRole).toString(), QStringLiteral("marked\n") + words);
            EXPECT_EQ(current.data(Qt::AccessibleDescriptionRole).toString(), QStringLiteral("marked\n") + words);
            EXPECT_TRUE(current.data(Qt::FontRole).value<QFont>().italic());
        };
        moveWithTheKeyboard(tree, {"src"});
        EXPECT_EQ(tree.currentIndex().data(Qt::ToolTipRole).toString(), QStringLiteral("marked\nDifferences below"));
        EXPECT_FALSE(tree.currentIndex().data(Qt::FontRole).isValid());
        expectShown({"src", "main.c"}, QStringLiteral("Contents differ"));
        expectShown({"src", "lib", "one.c"}, missing);
        moveWithTheKeyboard(tree, {"docs"});
        EXPECT_EQ(tree.currentIndex().data(Qt::ToolTipRole).toString(), QStringLiteral("not marked"));
        moveWithTheKeyboard(tree, {"src", "lib", "two.c"});
        EXPECT_EQ(tree.currentIndex().data(Qt::ToolTipRole).toString(), QStringLiteral("marked"));
        EXPECT_FALSE(tree.currentIndex().data(Qt::FontRole).isValid());

        QCheckBox *only = browser.differencesView.onlyDifferences.widget();
        ASSERT_TRUE(only->isEnabled());
        QTest::mouseClick(only, Qt::LeftButton, {}, QPoint(5, only->height() / 2));
        EXPECT_FALSE(tree.isVisible());
        QStringList listed;
        for (int index = 0; index < browser.differencesView.differences.count(); ++index)
            listed.append(browser.differencesView.differences.itemText(index));
        listed.sort();
        EXPECT_EQ(listed, (QStringList{QStringLiteral("src/lib/one.c: ") + missing,
                                       QStringLiteral("src/main.c: Contents differ")}));

        // Enter on a difference puts the tree in the list's place, open down to the entry, with the
        // cursor on it; so does a double click.
        auto *list = browser.widget()->findChild<QListView *>(QStringLiteral("differences"));
        ASSERT_NE(list, nullptr);
        const auto rowOf = [&browser](const QString &start) {
            for (int index = 0; index < browser.differencesView.differences.count(); ++index)
                if (browser.differencesView.differences.itemText(index).startsWith(start))
                    return index;
            return -1;
        };
        tree.collapseAll();
        list->setCurrentIndex(list->model()->index(rowOf(QStringLiteral("src/lib/one.c")), 0));
        QTest::keyClick(list, Qt::Key_Return);
        EXPECT_TRUE(tree.isVisible());
        EXPECT_FALSE(only->isChecked());
        EXPECT_EQ(tree.currentIndex().data().toString(), QStringLiteral("one.c"));
        EXPECT_EQ(tree.currentIndex().parent().data().toString(), QStringLiteral("lib"));
        EXPECT_TRUE(tree.isExpanded(tree.currentIndex().parent()));

        QTest::mouseClick(only, Qt::LeftButton, {}, QPoint(5, only->height() / 2));
        const QModelIndex mainIndex = list->model()->index(rowOf(QStringLiteral("src/main.c")), 0);
        ASSERT_TRUE(QTest::qWaitFor([&] { return list->visualRect(mainIndex).isValid(); })) << "the list is laid out";
        const QRect mainRow = list->visualRect(mainIndex);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, mainRow.center());
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, mainRow.center());
        EXPECT_TRUE(tree.isVisible());
        EXPECT_EQ(tree.currentIndex().data().toString(), QStringLiteral("main.c"));
    });

    toggleCompare();
    // The files compared are there: the extraction replaces them.
    answerer.answerQuestionsWith(QStringLiteral("Replace"));
    runJob();
    inBrowser([](CatalogueBrowser &browser, QTreeView &tree) {
        EXPECT_FALSE(browser.differencesView.onlyDifferences.isEnabled());
        moveWithTheKeyboard(tree, {"src", "main.c"});
        EXPECT_EQ(tree.currentIndex().data(Qt::ToolTipRole).toString(), QStringLiteral("marked"));
        EXPECT_FALSE(tree.currentIndex().data(Qt::FontRole).isValid());
    });
}

} // namespace
