#pragma once

#include "jobs/Job.h"
#include "jobs/JobProgress.h"
#include "platform/IStaticText.h"
#include "platform/UiInbox.h"

#include <QObject>
#include <QTimer>

#include <QColor>
#include <QPalette>

class QLabel;
class QProgressBar;

// The colour of a warning in the style of `palette`: the progress bar's colour while members fail.
QColor warningColourFor(const QPalette &palette);

// The main window's progress bar and its text. Hidden until the first job; while a job runs it
// shows the job's progress every refreshTime, the bar in the warning colour once a member has
// failed; after the job it shows the final state with the job's summary below until the next job
// begins. The figures come from the job's threads through an inbox, so that they never wait for the
// window; the view shows the latest of them, with the time elapsed until now.
class JobProgressView : public QObject
{
    Q_OBJECT

public:
    static constexpr std::chrono::milliseconds refreshTime{200};

    // Shows what `progress` publishes: made before its first job, and gone after its last.
    JobProgressView(JobProgress &progress, QProgressBar &bar, QLabel &text);

    // On the user-interface thread whenever the job's phase changes.
    void showPhase(JobPhase phase);

private:
    void refresh();
    void showFailures(bool failures);

    UiInbox<ProgressFigures> published;
    ProgressFigures latest;
    QProgressBar &bar;
    IStaticText text;
    // The bar's palette as the style gave it, without the warning colour.
    const QPalette ownPalette;
    bool failuresShown = false;
    QTimer timer;
};
