/*
 * Exercises the list box's context menu and its keys: copying, selecting all and saving the lines
 * to a file. The fixture fills the list with four lines, among them an empty one and one with
 * letters outside ASCII. pickFromMenu opens the real menu and clicks an entry, while saveInto
 * replaces the file dialog by a fixed answer, so that the results can be read from the clipboard
 * or a temporary folder.
 */
#include "platform/IListBox.h"

#include "tests/support/MessageBoxAnswerer.h"
#include "tests/support/TestApplication.h"

#include <QAbstractButton>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QFile>
#include <QListView>
#include <QMenu>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <optional>

namespace {

class IListBoxMenuTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(libraryLoaded);
        view.resize(300, 200);
        view.show();
        view.activateWindow();
        view.setFocus();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&view));
        list.addAsLast(QStringList{QStringLiteral("one"), QStringLiteral("Grüße/straße.txt"), QString(),
                                   QStringLiteral("TAR.EXE: last")});
        QGuiApplication::clipboard()->clear();
    }

    // Opens the list's context menu as a right click does and picks `entry` from it.
    void pickFromMenu(const QString &entry)
    {
        // Arranged before the event that opens the menu is sent; the step is tried again until a
        // popup is there to click in.
        whenEventLoopRuns([&entry] {
            auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
            if (menu == nullptr)
                return false;
            for (QAction *action : menu->actions()) {
                if (action->text() == entry) {
                    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(action).center());
                    return true;
                }
            }
            ADD_FAILURE() << "no menu entry " << entry.toStdString();
            // Closes the menu and ends the step, so that a missing entry fails the test instead of
            // leaving the menu open.
            menu->close();
            return true;
        });
        const QPoint position = view.viewport()->rect().center();
        QContextMenuEvent event(QContextMenuEvent::Mouse, position, view.viewport()->mapToGlobal(position));
        QApplication::sendEvent(view.viewport(), &event);
    }

    void clickRow(int row, Qt::KeyboardModifiers modifiers = {})
    {
        QTest::mouseClick(view.viewport(), Qt::LeftButton, modifiers,
                          view.visualRect(view.model()->index(row, 0)).center());
    }

    void saveInto(const QString &path)
    {
        // The chooser answers with the path at once, so no dialog waits for a user.
        list.setSaveAsChooser([path](QWidget *) { return std::optional<QString>(path); });
        pickFromMenu(QStringLiteral("Save &As\u2026"));
    }

    static QString clipboardText() { return QGuiApplication::clipboard()->text(); }

    // The application comes first, as the view below cannot be constructed without it.
    QApplication &application = ensureTestApplication();
    // Before the list, whose menu takes its entries' texts from the library.
    const bool libraryLoaded = loadBuiltResourceLibrary();
    QListView view;
    IListBox list{&view};
    QTemporaryDir folder;
};

TEST_F(IListBoxMenuTest, CopyPutsTheSelectedLinesInTheirOrderOnTheClipboard)
{
    // Clicked in the order 3, 0, 1 to show that the copy follows the order of the rows and not
    // that of the clicks.
    clickRow(3);
    clickRow(0, Qt::ControlModifier);
    clickRow(1, Qt::ControlModifier);
    pickFromMenu(QStringLiteral("&Copy"));
    EXPECT_EQ(clipboardText(), QStringLiteral("one\nGrüße/straße.txt\nTAR.EXE: last"));
}

TEST_F(IListBoxMenuTest, SelectAllAndCopyOnTheKeys)
{
    view.setFocus();
    QTest::keyClick(&view, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(&view, Qt::Key_C, Qt::ControlModifier);
    // The empty third line gives the two line ends in a row. Unlike the saved file, the copy has
    // no line end after its last line.
    EXPECT_EQ(clipboardText(), QStringLiteral("one\nGrüße/straße.txt\n\nTAR.EXE: last"));
}

TEST_F(IListBoxMenuTest, SelectAllInTheMenuSelectsEveryLine)
{
    pickFromMenu(QStringLiteral("Select &All"));
    EXPECT_EQ(view.selectionModel()->selectedRows().size(), 4);
}

TEST_F(IListBoxMenuTest, SaveAsWritesEveryLineAsUtf8WithLfEnds)
{
    const QString path = folder.filePath(QStringLiteral("output.txt"));
    saveInto(path);
    QFile saved(path);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    // The literal is split because a hexadecimal escape takes in all the hex digits that follow:
    // the `e` after \x9f would become part of it.
    EXPECT_EQ(saved.readAll(), QByteArray("one\nGr\xc3\xbc\xc3\x9f"
                                          "e/stra\xc3\x9f"
                                          "e.txt\n\nTAR.EXE: last\n"));
}

TEST_F(IListBoxMenuTest, AFailedSaveIsReportedAndWritesNothing)
{
    // The folder `missing` does not exist, so the file cannot be created in it.
    const QString path = folder.filePath(QStringLiteral("missing/output.txt"));
    MessageBoxAnswerer answerer;
    saveInto(path);
    ASSERT_EQ(answerer.boxes.size(), 1u);
    const QString shown = answerer.boxes[0].text;
    EXPECT_TRUE(shown.startsWith(QStringLiteral("The output cannot be saved in ") + path + QStringLiteral(": ")))
        << shown.toStdString();
    EXPECT_EQ(answerer.boxes[0].icon, QMessageBox::Critical);
    EXPECT_FALSE(QFile::exists(path));
}

TEST_F(IListBoxMenuTest, CancellingTheFileChoiceWritesNothing)
{
    bool asked = false;
    list.setSaveAsChooser([&asked](QWidget *) {
        asked = true;
        // An empty optional stands for a cancelled choice.
        return std::optional<QString>();
    });
    pickFromMenu(QStringLiteral("Save &As\u2026"));
    // Without this check, an entry that did not ask at all would pass as well, since the folder
    // would be empty too.
    EXPECT_TRUE(asked);
    EXPECT_TRUE(QDir(folder.path()).isEmpty());
}

} // namespace
