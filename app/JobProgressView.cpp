#include "app/JobProgressView.h"

#include "jobs/ProgressText.h"

#include <QLabel>
#include <QProgressBar>

namespace {

constexpr int barRange = 1000;

} // namespace

JobProgressView::JobProgressView(JobProgress &progress, QProgressBar &bar, QLabel &text)
    : progress(progress), bar(bar), text(text)
{
    bar.hide();
    text.hide();
    timer.setInterval(refreshTime);
    connect(&timer, &QTimer::timeout, this, &JobProgressView::refresh);
}

void JobProgressView::showPhase(JobPhase phase)
{
    const bool underWay = phase == JobPhase::running || phase == JobPhase::finishing;
    if (underWay && !timer.isActive()) {
        bar.show();
        text.show();
        timer.start();
        refresh();
    } else if (phase == JobPhase::idle && timer.isActive()) {
        timer.stop();
        progress.finish(JobProgress::Clock::now());
        refresh();
    }
}

void JobProgressView::refresh()
{
    const ProgressSnapshot now = progress.snapshot(JobProgress::Clock::now());
    if (!now.countsMembers) {
        // Busy while the job runs, full once it has ended.
        const bool ended = !timer.isActive();
        bar.setRange(0, ended ? 1 : 0);
        bar.setValue(ended ? 1 : 0);
    } else {
        bar.setRange(0, barRange);
        bar.setValue(progressPermille(now));
    }
    text.setText(progressText(now));
}
