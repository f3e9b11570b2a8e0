#pragma once

#include "tools/tar/Reporter.h"

#include <condition_variable>
#include <mutex>
#include <thread>

// While it exists, writes every second how far the archive has been read (core/ReadReport.h) as
// an aside line of `reporter`, when that has changed since the last report. For a reader that
// shows progress while members lie far apart, in a compressed archive or on a slow tape.
class ReadReporter
{
public:
    explicit ReadReporter(Reporter &reporter);
    ~ReadReporter();

    ReadReporter(const ReadReporter &) = delete;
    ReadReporter &operator=(const ReadReporter &) = delete;

private:
    void reportEverySecond();

    Reporter &reporter;
    std::mutex lock;
    std::condition_variable changed;
    bool stopping = false;
    std::thread thread;
};
