#include "jobs/OutputCapture.h"

#include "browser/DifferenceTable.h"
#include "jobs/JobInputs.h"
#include "jobs/JobProgress.h"
#include "jobs/LineSplitter.h"
#include "jobs/OutputWindow.h"
#include "platform/IListBox.h"
#include "platform/system/FileIo.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <optional>
#include <sys/ioctl.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using Wake = IThread::StopSignal::Wake;

constexpr std::size_t readSize = 64 * 1024;
// Output that arrives within this time after the first bytes goes to the list box as one batch:
// the view lays itself out again after every batch, which costs as much as its number of lines.
constexpr std::chrono::milliseconds batchTime{100};
// A batch ends earlier once it holds this much, so that a fast writer cannot fill the memory.
constexpr std::size_t batchSize = 8 * 1024 * 1024;

class OutputReader
{
public:
    // The lines that report differences go to `differences` as well, when there is a table.
    // `progress`, when there is one, hears of every line.
    OutputReader(IListBox &outputList, int pipe, DifferenceTable *differences, JobProgress *progress)
        : outputList(outputList), pipe(pipe), differences(differences), progress(progress), buffer(readSize)
    {}

    // Reads one batch, beginning with data that is there, and adds its lines. False when the
    // output has ended: every writer is gone, or the pipe failed.
    bool readBatch(const IThread::StopSignal &stop)
    {
        const Clock::time_point end = Clock::now() + batchTime;
        std::size_t gathered = 0;
        Wake wake = Wake::readable;
        while (wake == Wake::readable && gathered < batchSize) {
            const ssize_t count = readSome(pipe, buffer.data(), buffer.size());
            if (count == 0 || (count < 0 && errno != EAGAIN)) {
                showLines();
                return false;
            }
            if (count > 0) {
                split(count);
                gathered += static_cast<std::size_t>(count);
            }
            const auto left = std::chrono::ceil<std::chrono::milliseconds>(end - Clock::now());
            wake = left.count() > 0 ? stop.waitUntilReadable(pipe, left) : Wake::timedOut;
        }
        showLines();
        return true;
    }

    // Takes exactly what the pipe holds now: a writer that goes on cannot keep the reader here.
    void drain()
    {
        int available = 0;
        if (ioctl(pipe, FIONREAD, &available) < 0)
            return;
        while (available > 0) {
            const std::size_t wanted = std::min(buffer.size(), static_cast<std::size_t>(available));
            const ssize_t count = readSome(pipe, buffer.data(), wanted);
            if (count <= 0)
                break;
            split(count);
            available -= static_cast<int>(count);
        }
        showLines();
    }

    void showLastLine()
    {
        splitter.finish(addLine);
        showLines();
    }

private:
    void split(ssize_t count)
    {
        splitter.split(std::string_view(buffer.data(), static_cast<std::size_t>(count)), addLine);
    }

    void showLines()
    {
        if (lines.empty())
            return;
        if (differences != nullptr)
            collectDifferences();
        outputList.addAsLast(std::move(lines));
        lines.clear();
        if (progress != nullptr)
            progress->publish();
    }

    void collectDifferences()
    {
        std::vector<CompareDifference> found;
        for (std::size_t index = 0; index < lines.count(); ++index) {
            if (std::optional<CompareDifference> difference = compareDifference(lines.line(index)))
                found.push_back(std::move(*difference));
        }
        differences->deliver(std::move(found));
    }

    IListBox &outputList;
    const int pipe;
    DifferenceTable *const differences;
    JobProgress *const progress;
    std::vector<char> buffer;
    LineSplitter splitter;
    // The bytes go to the list box as they came: the archiver writes in the locale's encoding,
    // which Qt takes for UTF-8 on Linux.
    TextLines lines;
    const LineSplitter::LineSink addLine = [this](std::string_view line) {
        lines.add(line);
        if (progress != nullptr)
            progress->lineArrived(line);
    };
};

} // namespace

void captureOutput(OutputWindow &window, int pipeReadHandle, const IThread::StopSignal &stop,
                   DifferenceTable *differences, JobProgress *progress)
{
    OutputReader reader(window.outputList(), pipeReadHandle, differences, progress);
    while (stop.waitUntilReadable(pipeReadHandle) == Wake::readable) {
        if (!reader.readBatch(stop)) {
            reader.showLastLine();
            stop.waitForStop();
            return;
        }
    }
    reader.drain();
    reader.showLastLine();
}

void captureOutput(OutputWindow &window, int pipeReadHandle, const IThread::StopSignal &stop, const JobInputs &job)
{
    captureOutput(window, pipeReadHandle, stop, job.options.compare != 0 ? job.differences : nullptr, job.progress);
}
