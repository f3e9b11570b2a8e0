/*
 * The thread spends each second waiting on a condition variable rather than sleeping, so that the
 * destructor can cut the wait short before joining.
 */
#include "tools/tar/ReadReporter.h"

#include "tools/tar/core/ReadReport.h"

#include <chrono>
#include <cstdint>

// The thread is the last member, so everything it uses is constructed before it starts.
ReadReporter::ReadReporter(Reporter &reporter) : reporter(reporter), thread([this] { reportEverySecond(); }) {}

ReadReporter::~ReadReporter()
{
    {
        const std::lock_guard guard(lock);
        stopping = true;
    }
    changed.notify_all();
    thread.join();
}

void ReadReporter::reportEverySecond()
{
    std::uint64_t reported = 0;
    std::unique_lock guard(lock);
    while (!changed.wait_for(guard, std::chrono::seconds(1), [this] { return stopping; })) {
        const std::uint64_t read = archiveReadSoFar();
        if (read == reported)
            continue;
        reported = read;
        // Writing may block, and the destructor needs the lock to set the flag; the predicate sees
        // a flag set meanwhile.
        guard.unlock();
        reporter.asideLine(readReportLine(read));
        guard.lock();
    }
}
