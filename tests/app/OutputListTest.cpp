/*
 * Feeds six lines to the main window's output list and reads the accessible description of each
 * row back through the list's model. A plain file name and the closing message have no
 * description; the others are told apart as difference, warning or error.
 */
#include "app/MainWindow.h"

#include "settings/Settings.h"
#include "tests/support/ProgramStateGuard.h"
#include "tests/support/TestApplication.h"

#include <QListView>

#include <gtest/gtest.h>

namespace {

class OutputListTest : public testing::Test
{
protected:
    const ProgramStateGuard programState;
};

TEST_F(OutputListTest, TheMainWindowsOutputListMarksWhatWentWrong)
{
    MainWindow window(100);
    // The rows checked below are the positions in this list, from 0.
    window.outputList().addAsLast(QStringList{
        QStringLiteral("home/ann/notes.txt"),
        QStringLiteral("home/ann/notes.txt: Contents differ"),
        QStringLiteral("TAR.EXE: home/ann/gone.txt: Warning: Cannot stat: No such file or directory"),
        QStringLiteral("TAR.EXE: home/ann/plan.txt: Cannot open: Permission denied"),
        QStringLiteral("Kobrant: The archiver ended with result code 2"),
        QStringLiteral("Kobrant: The job has finished."),
    });
    const QAbstractItemModel *lines = window.control<QListView>(102)->model();
    const auto description = [lines](int row) {
        return lines->index(row, 0).data(Qt::AccessibleDescriptionRole).toString();
    };

    EXPECT_EQ(description(0), QString());
    EXPECT_EQ(description(1), QStringLiteral("Difference"));
    // This line holds both "Warning" and "Cannot stat", and counts as a warning, not as an error.
    EXPECT_EQ(description(2), QStringLiteral("Warning"));
    EXPECT_EQ(description(3), QStringLiteral("Error"));
    EXPECT_EQ(description(4), QStringLiteral("Error"));
    EXPECT_EQ(description(5), QString());
}

} // namespace
