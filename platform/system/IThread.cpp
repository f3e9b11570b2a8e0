#include "platform/system/IThread.h"

#include "platform/system/FileIo.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <poll.h>
#include <sys/eventfd.h>
#include <system_error>

namespace {

using Clock = std::chrono::steady_clock;

// poll() that resumes after signals until its descriptors are ready or `deadline` has passed
// (none: no deadline). False when the deadline has passed.
bool pollUntilReady(pollfd *descriptors, nfds_t count, std::optional<Clock::time_point> deadline)
{
    while (true) {
        int timeout = -1;
        if (deadline) {
            const auto left = std::chrono::ceil<std::chrono::milliseconds>(*deadline - Clock::now());
            timeout = static_cast<int>(std::max<std::chrono::milliseconds::rep>(left.count(), 0));
        }
        const int ready = poll(descriptors, count, timeout);
        if (ready > 0)
            return true;
        if (ready == 0)
            return false;
        if (errno != EINTR)
            return true;
    }
}

} // namespace

void IThread::StopSignal::request()
{
    requested.store(true);
    const std::uint64_t one = 1;
    // Cannot fail: one request is far from the counter's limit.
    writeAll(event.get(), &one, sizeof one);
}

IThread::StopSignal::Wake IThread::StopSignal::waitUntilReadable(int descriptor) const
{
    return waitUntil(descriptor, std::nullopt);
}

IThread::StopSignal::Wake IThread::StopSignal::waitUntilReadable(int descriptor,
                                                                 std::chrono::milliseconds timeout) const
{
    return waitUntil(descriptor, Clock::now() + timeout);
}

IThread::StopSignal::Wake
IThread::StopSignal::waitUntil(int descriptor, std::optional<std::chrono::steady_clock::time_point> deadline) const
{
    pollfd descriptors[] = {{event.get(), POLLIN, 0}, {descriptor, POLLIN, 0}};
    while (!isRequested()) {
        if (!pollUntilReady(descriptors, 2, deadline))
            return Wake::timedOut;
        if (descriptors[0].revents != 0)
            return Wake::stopped;
        if (descriptors[1].revents != 0)
            return Wake::readable;
    }
    return Wake::stopped;
}

void IThread::StopSignal::waitForStop() const
{
    pollfd descriptor{event.get(), POLLIN, 0};
    while (!isRequested())
        pollUntilReady(&descriptor, 1, std::nullopt);
}

IThread::~IThread()
{
    stop();
}

SystemResult<void> IThread::start(Function function)
{
    // The thread of an ended function is joined outside the lock; it has nothing left to do.
    std::thread previous;
    SystemResult<void> result;
    {
        const std::lock_guard lock(control);
        if (running.load())
            return SystemResult<void>::failure(EBUSY);
        previous = std::move(thread);
        result = launch(std::move(function));
    }
    if (previous.joinable())
        previous.join();
    return result;
}

SystemResult<void> IThread::launch(Function function)
{
    UniqueFd event(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK));
    if (!event.valid())
        return SystemResult<void>::failure(errno);
    signal.reset(new StopSignal(std::move(event)));
    running.store(true);
    try {
        thread = std::thread([this, function = std::move(function), &stopSignal = *signal]() mutable {
            function(stopSignal);
            // What the function holds goes before anyone learns that it has ended.
            function = nullptr;
            functionEnded();
        });
    } catch (const std::system_error &error) {
        running.store(false);
        signal.reset();
        return SystemResult<void>::failure(error.code().value());
    }
    ++runsStarted;
    return SystemResult<void>::success();
}

SystemResult<void> IThread::restart(Function function, void (*stopBefore)(IThread &thread))
{
    SystemResult<void> result = start(function);
    if (result.error != EBUSY)
        return result;
    if (stopBefore != nullptr)
        stopBefore(*this);
    else
        stop();
    return start(std::move(function));
}

void IThread::functionEnded()
{
    std::vector<std::function<void()>> notices;
    {
        const std::lock_guard lock(control);
        ++runsEnded;
        running.store(false);
        runEnded.notify_all();
        notices.swap(endNotices);
    }
    for (const std::function<void()> &notice : notices)
        notice();
}

void IThread::askToStop(std::function<void()> ended)
{
    {
        const std::lock_guard lock(control);
        if (running.load()) {
            signal->request();
            endNotices.push_back(std::move(ended));
            return;
        }
    }
    ended();
}

void IThread::stop()
{
    std::thread ended;
    {
        std::unique_lock lock(control);
        if (!thread.joinable())
            return;
        signal->request();
        if (thread.get_id() == std::this_thread::get_id())
            return;
        // The wait lets go of the lock, so that the function may stop itself or end meanwhile.
        const std::uint64_t run = runsStarted;
        runEnded.wait(lock, [this, run] { return runsEnded >= run; });
        // Unless a start() has taken it over already, the ended run's thread is this stop's to join.
        if (runsStarted == run) {
            ended = std::move(thread);
            signal.reset();
        }
    }
    if (ended.joinable())
        ended.join();
}
