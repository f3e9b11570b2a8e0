/*
 * Drives a JobProgress by hand and checks what a JobProgressView makes of it on a real progress
 * bar and label. Job data goes in through start, lineArrived and finish; the tests look at the
 * widgets again after a showPhase call, so the order is progress first, then phase. The fixture
 * tests cover the counted and the busy bar, the last test the bar's colour in two themes.
 */
#include "app/JobProgressView.h"

#include "tests/support/ProgramStateGuard.h"
#include "tests/support/TestApplication.h"

#include <QLabel>
#include <QProgressBar>

#include <gtest/gtest.h>

#include <optional>

namespace {

// The view is built on the progress and both widgets, so it is declared after them and destroyed
// before them.
class JobProgressViewTest : public testing::Test
{
protected:
    // Counts any line as a member of 10 bytes, whatever its text: two lines against start({4, 40})
    // give 2 of 4 members and 20 B of 40 B.
    static std::optional<std::uint64_t> everyLineAFile(std::string_view) { return 10; }

    const ProgramStateGuard programState;
    JobProgress progress{everyLineAFile};
    QProgressBar bar;
    QLabel text;
    JobProgressView view{progress, bar, text};
};

TEST_F(JobProgressViewTest, CountingShowsTheShareDoneAndTheEndStaysShown)
{
    EXPECT_TRUE(bar.isHidden());
    progress.start({4, 40}, true, JobProgress::Clock::now());
    view.showPhase(JobPhase::running);
    EXPECT_FALSE(bar.isHidden());
    progress.lineArrived("a");
    progress.lineArrived("b");
    progress.finish(JobProgress::Clock::now());
    view.showPhase(JobPhase::idle);
    // Members (2 of 4) and bytes (20 of 40) both stand at one half, so this holds whatever scale
    // the bar uses.
    EXPECT_EQ(bar.value() * 2, bar.maximum());
    EXPECT_EQ(text.text(),
              QStringLiteral("2 of 4 members, 20 B of 40 B, 0:00 elapsed\nSummary: 2 restored, 0 failed, 0 "
                             "not found in the archive, 20 B, 0:00 elapsed"));
    EXPECT_EQ(text.accessibleName(), text.text()) << "what the text says is read over the accessibility bus";
    // The next job that fails before it runs leaves the last one's state.
    view.showPhase(JobPhase::preparing);
    view.showPhase(JobPhase::idle);
    EXPECT_EQ(bar.value() * 2, bar.maximum());
}

TEST_F(JobProgressViewTest, WithoutMemberLinesTheBarIsBusyWhileTheJobRuns)
{
    progress.start({4, 40}, false, JobProgress::Clock::now());
    view.showPhase(JobPhase::running);
    // A QProgressBar whose minimum and maximum are both 0 shows a busy indicator instead of a
    // share.
    EXPECT_EQ(bar.minimum(), 0);
    EXPECT_EQ(bar.maximum(), 0);
    EXPECT_EQ(text.text(), QStringLiteral("Working, 0:00 elapsed"));
    progress.finish(JobProgress::Clock::now());
    view.showPhase(JobPhase::idle);
    // Checked first, as a bar still busy could pass the next line with 0 equal to 0.
    EXPECT_GT(bar.maximum(), 0);
    EXPECT_EQ(bar.value(), bar.maximum());
}

// Lightness as the eye sees it, 0 to 255.
double luminance(const QColor &colour)
{
    // The weights add up to 1, so white gives 255. The light theme's highlight (48, 140, 198)
    // gives about 124.6, the dark one's (42, 130, 218) about 117.6.
    return 0.2126 * colour.red() + 0.7152 * colour.green() + 0.0722 * colour.blue();
}

// A failed member turns the bar amber, in a light theme and a dark one, as light as the highlight,
// so that it stands out from the window as much; the next job without failures has the style's own
// colour.
TEST(JobProgressViewColourTest, FailuresShowInTheWarningColourOfTheTheme)
{
    // There is no fixture here, so the application that widgets need must exist before the first
    // one is made.
    QApplication &application = ensureTestApplication();
    (void)application;
    ASSERT_TRUE(loadBuiltResourceLibrary());
    struct Theme
    {
        const char *name;
        QColor window;
        QColor highlight;
    };
    for (const Theme &theme : {Theme{"light", QColor(0xef, 0xef, 0xef), QColor(0x30, 0x8c, 0xc6)},
                               Theme{"dark", QColor(0x2d, 0x2d, 0x2d), QColor(0x2a, 0x82, 0xda)}}) {
        SCOPED_TRACE(theme.name);
        QPalette palette;
        palette.setColor(QPalette::Window, theme.window);
        palette.setColor(QPalette::Highlight, theme.highlight);
        QProgressBar bar;
        bar.setPalette(palette);
        QLabel text;
        JobProgress progress{[](std::string_view) { return std::optional<std::uint64_t>(1); }};
        JobProgressView view{progress, bar, text};

        progress.start({2, 2}, true, JobProgress::Clock::now());
        view.showPhase(JobPhase::running);
        progress.lineArrived("a");
        // The failure names member a, which the line before had counted as done, so the text falls
        // back to 0 of 2 members with 1 failed.
        progress.lineArrived("TAR.EXE: a: Cannot open: Permission denied");
        progress.finish(JobProgress::Clock::now());
        view.showPhase(JobPhase::idle);
        const QColor warning = bar.palette().color(QPalette::Highlight);
        // The local palette still holds the theme's highlight, while the bar's own has changed by
        // now.
        EXPECT_EQ(warning, warningColourFor(palette));
        EXPECT_NEAR(warning.hsvHue(), 40, 2);
        EXPECT_NEAR(luminance(warning), luminance(theme.highlight), 3);
        EXPECT_TRUE(text.text().startsWith(QStringLiteral("0 of 2 members, 1 failed, "))) << text.text().toStdString();

        progress.start({2, 2}, true, JobProgress::Clock::now());
        view.showPhase(JobPhase::running);
        EXPECT_EQ(bar.palette().color(QPalette::Highlight), theme.highlight);
        view.showPhase(JobPhase::idle);
    }
}

} // namespace
