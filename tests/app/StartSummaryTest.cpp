/*
 * Checks that the summary of what a start would extract keeps within the width it is given. The
 * test measures the full sentence and its two halves in the application's font and derives the
 * widths to try from them, so the cases follow the font in use. A case lists the lines expected,
 * with an empty string where a line must be shortened.
 */
#include "app/StartSummary.h"

#include "tests/support/TestApplication.h"

#include <QApplication>
#include <QFontMetrics>

#include <gtest/gtest.h>

namespace {

MarkedSummary someMarks()
{
    MarkedSummary marks;
    marks.directories = 4;
    marks.files = 432;
    // Shown as 169.8 MB, so a megabyte counts as 1,000,000 bytes here.
    marks.bytes = 169'800'000;
    return marks;
}

TEST(StartSummary, GoesOnTwoLinesWhereItDoesNotFitAndShortensOnlyWhatDoesNotFitALine)
{
    ensureTestApplication();
    ASSERT_TRUE(loadBuiltResourceLibrary());
    const QFontMetrics metrics(QApplication::font());
    const QString directory = QStringLiteral("/srv/restore/projects/2024");
    const QString whole = startSummaryText(someMarks(), false, directory);
    ASSERT_EQ(whole, QStringLiteral("Extract 4 directories, 432 files, 169.8 MB into /srv/restore/projects/2024"));
    const QString takenIn = QStringLiteral("Extract 4 directories, 432 files, 169.8 MB");
    const QString destination = QStringLiteral("into ") + directory;
    const int wholeWidth = metrics.horizontalAdvance(whole);
    const int takenInWidth = metrics.horizontalAdvance(takenIn);
    const int destinationWidth = metrics.horizontalAdvance(destination);
    // The fourth case needs this order: with halves of 300 and 200 pixels its width is 250, too
    // narrow for the first and enough for the second.
    ASSERT_GT(takenInWidth, destinationWidth);

    const struct
    {
        const char *room;
        int width;
        QStringList lines; // empty: the line is shortened
    } cases[] = {
        {"more than enough", wholeWidth + 50, {whole}},
        {"just enough", wholeWidth, {whole}},
        {"a little less", wholeWidth - 20, {takenIn, destination}},
        {"room for the destination only", (takenInWidth + destinationWidth) / 2, {QString(), destination}},
        {"less than the destination", destinationWidth - 20, {QString(), QString()}},
    };
    for (const auto &c : cases) {
        const QStringList shown = fittedStartSummary(someMarks(), false, directory, metrics, c.width).split('\n');
        ASSERT_EQ(shown.size(), c.lines.size()) << c.room;
        for (qsizetype line = 0; line < shown.size(); ++line) {
            // Holds for shortened lines too, whose exact text depends on the font and is checked
            // below only by its start or end.
            EXPECT_LE(metrics.horizontalAdvance(shown[line]), c.width) << c.room << ", line " << line;
            if (!c.lines[line].isEmpty()) {
                EXPECT_EQ(shown[line], c.lines[line]) << c.room;
            }
        }
        if (c.lines.size() == 2 && c.lines[0].isEmpty()) {
            EXPECT_TRUE(shown[0].startsWith(QStringLiteral("Extract 4 dir")))
                << c.room << ": " << shown[0].toStdString();
        }
        if (c.lines.size() == 2 && c.lines[1].isEmpty()) {
            EXPECT_TRUE(shown[1].startsWith(QStringLiteral("into /srv")) && shown[1].endsWith(QStringLiteral("2024")))
                << c.room << ": the last folder stays in " << shown[1].toStdString();
        }
    }
    // A width of 10 leaves no room for a sentence, yet with no marks the result is empty, not a
    // shortened text.
    EXPECT_EQ(fittedStartSummary(MarkedSummary{}, false, directory, metrics, 10), QString()) << "nothing marked";
}

} // namespace
