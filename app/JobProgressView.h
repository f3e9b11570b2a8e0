#pragma once

#include "jobs/Job.h"
#include "jobs/JobProgress.h"

#include <QObject>
#include <QTimer>

class QLabel;
class QProgressBar;

// The main window's progress bar and its text. Hidden until the first job; while a job runs it
// shows the job's progress, polled every refreshTime, so that the reader never waits for the
// window; after the job it shows the final state until the next job begins.
class JobProgressView : public QObject
{
    Q_OBJECT

public:
    static constexpr std::chrono::milliseconds refreshTime{200};

    JobProgressView(JobProgress &progress, QProgressBar &bar, QLabel &text);

    // On the user-interface thread whenever the job's phase changes.
    void showPhase(JobPhase phase);

private:
    void refresh();

    JobProgress &progress;
    QProgressBar &bar;
    QLabel &text;
    QTimer timer;
};
