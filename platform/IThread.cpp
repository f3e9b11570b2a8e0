/*
 * Runs one function at a time on a std::thread and asks it to stop through a flag and an eventfd.
 * start() makes the signal that the function receives; stop() raises it and joins. The function
 * has to return by itself once it sees the request, which the waits of StopSignal report to it.
 * The `control` lock keeps start() and stop() from overlapping.
 */
#include "platform/IThread.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <poll.h>
#include <sys/eventfd.h>
#include <system_error>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

// poll() that resumes after signals until its descriptors are ready or `deadline` has passed
// (none: no deadline). False when the deadline has passed.
bool pollUntilReady(pollfd *descriptors, nfds_t count, std::optional<Clock::time_point> deadline)
{
    while (true) {
        int timeout = -1;
        if (deadline) {
            // Rounded up, so that the deadline is not reported early: 0.4 ms left waits 1 ms,
            // where rounding down would give 0. Once the deadline has passed, the timeout is 0 and
            // poll() only looks at the descriptors.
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

IThread::StopSignal::~StopSignal()
{
    close(eventDescriptor);
}

void IThread::StopSignal::request()
{
    // The flag comes before the write, so that a thread woken by the eventfd finds it set.
    requested.store(true);
    const std::uint64_t one = 1;
    // Only a signal can interrupt the write: one request is far from the counter's limit.
    while (write(eventDescriptor, &one, sizeof one) < 0 && errno == EINTR) {}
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
    pollfd descriptors[] = {{eventDescriptor, POLLIN, 0}, {descriptor, POLLIN, 0}};
    while (!isRequested()) {
        if (!pollUntilReady(descriptors, 2, deadline))
            return Wake::timedOut;
        // Looked at first, so that a stop request wins when both descriptors are ready.
        if (descriptors[0].revents != 0)
            return Wake::stopped;
        // Any event counts, a hang-up or an error too, so that the caller's next read meets it.
        if (descriptors[1].revents != 0)
            return Wake::readable;
    }
    return Wake::stopped;
}

void IThread::StopSignal::waitForStop() const
{
    pollfd descriptor{eventDescriptor, POLLIN, 0};
    while (!isRequested())
        pollUntilReady(&descriptor, 1, std::nullopt);
}

IThread::~IThread()
{
    stop();
}

int IThread::start(Function function)
{
    const std::lock_guard lock(control);
    if (running.load())
        return EBUSY;
    // A function that has returned leaves its thread joinable, and assigning to a joinable
    // std::thread would end the program.
    join();
    const int eventDescriptor = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (eventDescriptor < 0)
        return errno;
    signal.reset(new StopSignal(eventDescriptor));
    // Set before the thread starts: a function that returns at once would otherwise have its false
    // overwritten with true.
    running.store(true);
    try {
        thread = std::thread([this, function = std::move(function), &stopSignal = *signal] {
            function(stopSignal);
            running.store(false);
        });
    } catch (const std::system_error &error) {
        running.store(false);
        signal.reset();
        return error.code().value();
    }
    return 0;
}

void IThread::stop()
{
    const std::lock_guard lock(control);
    if (!thread.joinable())
        return;
    signal->request();
    // A thread cannot join itself. Called from within the function, stop() only makes the request,
    // and the join is left to a later call.
    if (thread.get_id() == std::this_thread::get_id())
        return;
    join();
}

void IThread::join()
{
    if (thread.joinable())
        thread.join();
    // Only after the join, since the function uses the signal until it returns.
    signal.reset();
}
