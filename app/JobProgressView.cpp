#include "app/JobProgressView.h"

#include "jobs/ProgressText.h"
#include "settings/Settings.h"

#include <QLabel>
#include <QProgressBar>

#include <algorithm>
#include <cmath>

namespace {

constexpr int barRange = 1000;
// The hue of a warning: amber, with colour enough to tell it from grey.
constexpr int warningHue = 40;
constexpr int minimumSaturation = 160;

// Lightness as the eye sees it, 0 to 255.
double luminance(const QColor &colour)
{
    return 0.2126 * colour.red() + 0.7152 * colour.green() + 0.0722 * colour.blue();
}

} // namespace

QColor warningColourFor(const QPalette &palette)
{
    // Amber as light as the style's highlight: it stands out from the window as much as the bar's
    // own colour does, in a light theme and a dark one alike.
    const QColor highlight = palette.color(QPalette::Highlight);
    const int saturation = std::max(highlight.hsvSaturation(), minimumSaturation);
    const double brightest = luminance(QColor::fromHsv(warningHue, saturation, 255));
    const int value = static_cast<int>(std::lround(255 * std::min(1.0, luminance(highlight) / brightest)));
    return QColor::fromHsv(warningHue, saturation, value);
}

JobProgressView::JobProgressView(JobProgress &progress, QProgressBar &bar, QLabel &text)
    : published([this](std::vector<ProgressFigures> &figures) { latest = figures.back(); }), bar(bar), text(&text),
      ownPalette(bar.palette())
{
    progress.publishTo([this](const ProgressFigures &figures) { published.post(figures); });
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
        refresh();
    }
}

void JobProgressView::refresh()
{
    published.drain();
    const ProgressSnapshot now = latest.at(JobProgress::Clock::now());
    if (!now.countsMembers) {
        // Busy while the job runs, full once it has ended.
        const bool ended = !timer.isActive();
        bar.setRange(0, ended ? 1 : 0);
        bar.setValue(ended ? 1 : 0);
    } else {
        bar.setRange(0, barRange);
        bar.setValue(progressPermille(now));
    }
    showFailures(now.failedMembers != 0);
    QString shown = progressText(now);
    if (!timer.isActive())
        shown += QLatin1Char('\n') + jobSummaryText(now, settings.compare != 0);
    text.setText(shown);
}

void JobProgressView::showFailures(bool failures)
{
    if (failures == failuresShown)
        return;
    failuresShown = failures;
    QPalette palette = ownPalette;
    if (failures)
        palette.setColor(QPalette::Highlight, warningColourFor(ownPalette));
    bar.setPalette(palette);
}
