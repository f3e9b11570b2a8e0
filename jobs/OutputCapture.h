#pragma once

#include "platform/system/IThread.h"

class DifferenceTable;
class JobProgress;
class OutputWindow;
struct JobInputs;

// The output reader of a job, run on its own thread: reads the child's output from
// `pipeReadHandle` whenever there is some and adds it line by line, in batches, to the window's
// output list; the differences the lines report go to `differences`, when there is a table.
// Once `stop` is requested it takes what the pipe still holds, adds the last line even without its
// line end, and returns; it touches neither the list nor the pipe after that. Each line also goes
// to `progress`, when there is one, as it is cut, and the progress is published with every batch
// of lines added to the list.
void captureOutput(OutputWindow &window, int pipeReadHandle, const IThread::StopSignal &stop,
                   DifferenceTable *differences = nullptr, JobProgress *progress = nullptr);
// The output reader of `job`: a compare's differences go to its table, every line to its progress.
void captureOutput(OutputWindow &window, int pipeReadHandle, const IThread::StopSignal &stop, const JobInputs &job);
