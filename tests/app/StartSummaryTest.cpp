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
    marks.bytes = 169'800'000;
    return marks;
}

TEST(StartSummary, ShortensTheMarksBeforeTheDestinationAndAlwaysFits)
{
    ensureTestApplication();
    const QFontMetrics metrics(QApplication::font());
    const QString directory = QStringLiteral("/srv/restore/projects/2024");
    const QString whole = startSummaryText(someMarks(), false, directory);
    ASSERT_EQ(whole, QStringLiteral("Extract 4 directories, 432 files, 169.8 MB into /srv/restore/projects/2024"));
    const int wholeWidth = metrics.horizontalAdvance(whole);
    const int destinationWidth = metrics.horizontalAdvance(QStringLiteral(" into ") + directory);

    const struct
    {
        const char *room;
        int width;
        bool marksWhole;
        bool destinationWhole;
    } cases[] = {
        {"more than enough", wholeWidth + 50, true, true},
        {"just enough", wholeWidth, true, true},
        {"a little less", wholeWidth - 20, false, true},
        {"room for the destination", destinationWidth + metrics.horizontalAdvance(QStringLiteral("Extract …")) + 2,
         false, true},
        {"less than the destination",
         metrics.horizontalAdvance(QStringLiteral("Extract … into ")) + metrics.horizontalAdvance(directory) / 2, false,
         false},
    };
    for (const auto &c : cases) {
        const QString shown = fittedStartSummary(someMarks(), false, directory, metrics, c.width);
        EXPECT_LE(metrics.horizontalAdvance(shown), c.width) << c.room;
        EXPECT_TRUE(shown.startsWith(QStringLiteral("Extract "))) << c.room;
        EXPECT_EQ(shown.contains(QStringLiteral("4 directories, 432 files, 169.8 MB")), c.marksWhole) << c.room;
        EXPECT_EQ(shown.endsWith(QStringLiteral(" into ") + directory), c.destinationWhole) << c.room;
        if (!c.destinationWhole) {
            EXPECT_TRUE(shown.endsWith(QStringLiteral("2024")))
                << c.room << ": the last folder stays in " << shown.toStdString();
        }
    }
    EXPECT_EQ(fittedStartSummary(MarkedSummary{}, false, directory, metrics, 10), QString()) << "nothing marked";
}

} // namespace
