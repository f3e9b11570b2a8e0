#pragma once

#include "platform/system/IThread.h"

class JobProgress;
class OutputWindow;

// The output reader of a job, run on its own thread: reads the child's output from
// `pipeReadHandle` whenever there is some and adds it line by line, in batches, to the window's
// output list; during a compare it hands the differences the lines report to the browser's
// table of differences. Once `stop` is requested it takes what the pipe still holds, adds the
// last line even without its line end, and returns; it touches neither the list nor the pipe
// after that. Each line also goes to `progress`, when there is one, as it is cut, and the progress
// is published with every batch of lines added to the list.
void captureOutput(OutputWindow &window, int pipeReadHandle, const IThread::StopSignal &stop,
                   JobProgress *progress = nullptr);
