#pragma once

#include "jobs/JobInputs.h"

#include <atomic>
#include <cstdint>

class JobWindow;

// Where the job stands; the main window enables its controls from it.
enum class JobPhase {
    idle,      // no job: the window may start one or close
    preparing, // from the Start command until the archiver's session runs
    running,   // the session runs and can be stopped
    finishing, // from the session's end until the job is done: report, rewind, tidying up
};

// Changed on the user-interface thread only, so that a close request, which arrives there too,
// always sees the phase and the two flags together.
extern std::atomic<JobPhase> jobPhase;
// Set by the Stop command and a close request, cleared by the job.
extern std::atomic<std::int32_t> stopRequested;
// Set by a close request that waits for the job to end; the job clears it and closes the window.
extern std::atomic<std::int32_t> closePending;
// The read end of the running job's output pipe, for its reader.
extern std::atomic<int> pipeReadHandle;

// The Start command, on the user-interface thread: keeps `inputs` as the job's own, enters the
// preparing phase and hands the rest to the starter thread.
void startJob(JobWindow &window, JobInputs inputs);
// On the starter thread: checks that the inputs' archive can be read, a relative name inside the
// inputs' directory, where the archiver runs (a missing or unreadable one is reported with its path
// and the reason, and ends the job before anything is made). Then it takes that directory as the
// working directory (a relative name below the program's folder, the same for every job; the
// window then shows the full path),
// offers to create it for an extraction when it does not exist (No ends the job) and makes it
// current. Before an extraction it says so and ends the job when the user may not write there,
// and asks before one into the running system, before one whose marked files need more room than
// the folder's file system has, and before one that would meet marked files already there
// (Replace, Keep existing, Keep newer; No and Cancel end the job), all from one walk of the marks
// made before the first of these questions. Then it writes the list file
// and starts the job thread.
void prepareJob(JobWindow &window);
// On the job thread: runs TAR.EXE in a child session with its output in the window, waits for
// its end, reports the result, rewinds the tape when asked to (never a regular-file archive), and returns the window to
// idle, or closes it when a close waits.
void runJob(JobWindow &window);

// The Stop command, on the user-interface thread: stops every child session.
void stopJob(JobWindow &window);
// The window's close request, on the user-interface thread. False lets the window close; true
// keeps it open because a job is under way, which stops the session if it runs and closes the
// window when it ends.
bool holdCloseForJob(JobWindow &window);

// The archiver's result code as the termination element carries it: a signed 16-bit number.
int resultCodeOf(std::uint16_t resultWord);
