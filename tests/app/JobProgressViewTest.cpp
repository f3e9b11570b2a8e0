#include "app/JobProgressView.h"

#include "tests/support/TestApplication.h"

#include <QLabel>
#include <QProgressBar>

#include <gtest/gtest.h>

#include <optional>

namespace {

class JobProgressViewTest : public testing::Test
{
protected:
    static std::optional<std::uint64_t> everyLineAFile(std::string_view) { return 10; }

    QApplication &application = ensureTestApplication();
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
    view.showPhase(JobPhase::idle);
    EXPECT_EQ(bar.value() * 2, bar.maximum());
    EXPECT_TRUE(text.text().startsWith(QStringLiteral("2 of 4 members, 20 B of 40 B, 0:00 elapsed")))
        << text.text().toStdString();
    // The next job that fails before it runs leaves the last one's state.
    view.showPhase(JobPhase::preparing);
    view.showPhase(JobPhase::idle);
    EXPECT_EQ(bar.value() * 2, bar.maximum());
}

TEST_F(JobProgressViewTest, WithoutMemberLinesTheBarIsBusyWhileTheJobRuns)
{
    progress.start({4, 40}, false, JobProgress::Clock::now());
    view.showPhase(JobPhase::running);
    EXPECT_EQ(bar.minimum(), 0);
    EXPECT_EQ(bar.maximum(), 0);
    EXPECT_EQ(text.text(), QStringLiteral("Working, 0:00 elapsed"));
    view.showPhase(JobPhase::idle);
    EXPECT_GT(bar.maximum(), 0);
    EXPECT_EQ(bar.value(), bar.maximum());
}

} // namespace
