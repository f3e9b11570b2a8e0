// Output capture against wc -l: both read the same stream, `cat` of a file of archiver-like
// lines through a pipe. The capture run ends when every line is in the shown list box and the
// reader has stopped; the wc run ends when wc has counted. Prints both times and their ratio.
// Usage: kobrant_capture_bench [lines (1000000)] [rounds (3)]

#include "jobs/OutputCapture.h"
#include "jobs/OutputWindow.h"
#include "platform/IListBox.h"
#include "platform/system/ChildProcess.h"
#include "platform/system/ChildSession.h"
#include "platform/system/IThread.h"
#include "platform/system/OutputPipe.h"
#include "platform/system/ProgramLookup.h"
#include "platform/system/TerminationQueue.h"

#include <QApplication>
#include <QListView>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

// Gives captureOutput the OutputWindow it writes to, without the rest of a real window.
class BenchWindow final : public OutputWindow
{
public:
    BenchWindow()
    {
        view.resize(640, 480);
        view.show();
    }
    IListBox &outputList() override { return list; }

private:
    // The list keeps a pointer to the view, so the view stays declared first: it is then built
    // before the list and destroyed after it.
    QListView view;
    IListBox list{&view};
};

void writeListing(const std::filesystem::path &file, long lines)
{
    std::ofstream out(file, std::ios::binary);
    char line[96];
    for (long number = 0; number < lines; ++number) {
        // Numbers below ten million give lines of 50 bytes, so a million lines make 50 MB. Number
        // 1234567 becomes folder-567/file-1234567.dat.
        const int length = std::snprintf(line, sizeof line, "x home/user/projects/folder-%03ld/file-%07ld.dat\r\n",
                                         number % 1000, number);
        out.write(line, length);
    }
}

void pumpEventsUntil(const std::atomic<bool> &done)
{
    // Setting the flag from another thread posts no event, and WaitForMoreEvents sleeps until one
    // comes. The timer wakes the loop every 5 ms, so the end is noticed at most about that much
    // late.
    QTimer tick;
    tick.start(5);
    while (!done.load())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

// One capture of `cat file` as the job runs it; the seconds it took, or a negative number when
// lines went missing.
double captureRun(const std::string &cat, const std::filesystem::path &file, long lines)
{
    BenchWindow window;
    OutputPipe output;
    SystemResult<TerminationQueue> queue = TerminationQueue::create("\\QUEUES\\KOBRANT.QUE");
    // A failed set-up returns the same -1 as lost lines, so main counts the round as incomplete.
    if (!queue.succeeded() || !output.create().succeeded())
        return -1;
    IThread reader;
    std::atomic<bool> done{false};

    const Clock::time_point start = Clock::now();
    // The reader runs before cat starts, because a pipe holds only a little data and cat would
    // block once it was full.
    reader.start([&](const IThread::StopSignal &stop) { captureOutput(window, output.readEnd(), stop); });
    if (!startChildSession({cat, {file.string()}, output.writeEnd(), "Kobrant - tar", "\\QUEUES\\KOBRANT.QUE"})
             .succeeded())
        return -1;
    // The child session needs this end first. Left open here afterwards, it would keep the pipe
    // from reporting end of file once cat exits.
    output.closeWriteEnd();
    // The wait has its own thread because the main thread must keep running the event loop. The
    // flag is set after the reader's stop, so the measured time includes it.
    std::thread job([&] {
        queue.value.read();
        reader.stop();
        done.store(true);
    });
    pumpEventsUntil(done);
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    job.join();
    return window.outputList().count() == lines ? seconds : -1;
}

double wcRun(const std::filesystem::path &file)
{
    const Clock::time_point start = Clock::now();
    // Piping through cat, instead of naming the file to wc, gives both runs the same kind of
    // input. The time includes starting the shell.
    runProgram("/bin/sh", {"-c", "cat '" + file.string() + "' | wc -l >/dev/null"});
    return std::chrono::duration<double>(Clock::now() - start).count();
}

} // namespace

int main(int argc, char **argv)
{
    // Qt picks its platform plugin while QApplication is constructed, so the variable must be set
    // before that. A value from the caller is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    const long lines = argc > 1 ? std::atol(argv[1]) : 1000000;
    const int rounds = argc > 2 ? std::atoi(argv[2]) : 3;
    const SystemResult<std::string> cat = findProgram("cat", "", std::getenv("PATH"));
    char pattern[] = "/tmp/kobrant-capture-bench-XXXXXX";
    // atol and atoi give 0 for text that is no number, which the range tests reject. mkdtemp comes
    // last, so bad arguments leave no folder behind; it writes the final name into pattern.
    if (lines <= 0 || rounds <= 0 || !cat.succeeded() || mkdtemp(pattern) == nullptr) {
        std::fprintf(stderr, "usage: kobrant_capture_bench [lines] [rounds]; needs cat, sh and wc\n");
        return 2;
    }
    const std::filesystem::path folder(pattern);
    const std::filesystem::path file = folder / "listing.txt";
    writeListing(file, lines);
    const double megabytes = static_cast<double>(std::filesystem::file_size(file)) / 1e6;

    double bestCapture = 1e9;
    double bestWc = 1e9;
    bool complete = true;
    for (int round = 0; round < rounds; ++round) {
        const double capture = captureRun(cat.value, file, lines);
        complete = complete && capture >= 0;
        // A failed round leaves the best time as it was, since its -1 would otherwise win every
        // minimum.
        bestCapture = std::min(bestCapture, capture >= 0 ? capture : bestCapture);
        bestWc = std::min(bestWc, wcRun(file));
    }
    // Removed before the completeness test, so both exits clean up.
    std::filesystem::remove_all(folder);
    if (!complete) {
        std::fprintf(stderr, "lines went missing in the capture\n");
        return 1;
    }
    std::printf("%ld lines, %.1f MB, best of %d rounds\n", lines, megabytes, rounds);
    std::printf("capture into the list box: %8.3f s\n", bestCapture);
    std::printf("wc -l:                     %8.3f s\n", bestWc);
    std::printf("ratio: %.1f (target: at most 10)\n", bestCapture / bestWc);
    return 0;
}
