/*
 * Tracks running child sessions on one background thread that sleeps in poll(). Callers change the
 * shared session list under the mutex and then write to an eventfd, so the thread rebuilds its
 * descriptor set and its timeout from the new state. When a session's descriptor reports an event,
 * the thread takes that session off the list, then reaps it and passes on its result without the
 * lock. prepare() has to succeed before watch(), since it creates both the eventfd and the thread.
 */
#include "platform/SessionWatcher.h"

#include "platform/ChildProcess.h"
#include "platform/TerminationQueue.h"

#include <algorithm>
#include <cerrno>
#include <poll.h>
#include <signal.h>
#include <sys/eventfd.h>
#include <system_error>
#include <unistd.h>

namespace {

// Reported when a session's end was seen but its status could not be had: a failure, as a
// signed 16-bit number -1.
constexpr std::uint16_t unknownResult = 0xFFFF;

} // namespace

SessionWatcher &SessionWatcher::instance()
{
    // Built on the first call and destroyed at normal process exit, where the destructor joins the
    // thread.
    static SessionWatcher watcher;
    return watcher;
}

SessionWatcher::~SessionWatcher()
{
    {
        const std::lock_guard lock(mutex);
        // Set before the wake-up, so that the thread finds it true when it next takes the lock.
        quitting = true;
    }
    if (thread.joinable()) {
        wake();
        thread.join();
    }
    // Sessions that still run when the process ends are left to run; only our descriptors go.
    for (const Session &session : sessions)
        close(session.processDescriptor);
    if (wakeDescriptor >= 0)
        close(wakeDescriptor);
}

int SessionWatcher::prepare()
{
    const std::lock_guard lock(mutex);
    if (thread.joinable())
        return 0;
    // A descriptor left by an earlier call whose thread failed to start is used again. It must not
    // block, because run() reads it until nothing is left.
    if (wakeDescriptor < 0) {
        wakeDescriptor = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
        if (wakeDescriptor < 0)
            return errno;
    }
    try {
        thread = std::thread([this] { run(); });
    } catch (const std::system_error &error) {
        return error.code().value();
    }
    return 0;
}

std::uint16_t SessionWatcher::watch(pid_t processId, int processDescriptor, SwitchHandle windowListEntry,
                                    std::string terminationQueue)
{
    std::uint16_t id = 0;
    {
        const std::lock_guard lock(mutex);
        // Ids wrap around after 65535 sessions; 0 is never given.
        do
            ++lastId;
        while (lastId == 0 || std::ranges::any_of(sessions, [this](const Session &s) { return s.id == lastId; }));
        id = lastId;
        sessions.push_back({id, processId, processDescriptor, windowListEntry, std::move(terminationQueue), {}});
    }
    // A poll() already under way does not include the new descriptor; without this the session's
    // end could go unnoticed until something else woke the thread.
    wake();
    return id;
}

int SessionWatcher::stopAll()
{
    // Keeps the first real failure only; the loop still signals the remaining sessions.
    int result = 0;
    {
        const std::lock_guard lock(mutex);
        if (sessions.empty())
            return ESRCH;
        const auto killTime = std::chrono::steady_clock::now() + gracePeriod;
        for (Session &session : sessions) {
            // A leader that has just ended but is not yet reaped still holds its group: ESRCH
            // then only means that nothing is left to stop.
            if (kill(-session.processId, SIGTERM) != 0 && errno != ESRCH && result == 0)
                result = errno;
            // A repeated stop does not extend the grace period: with stops at 0 s and 1 s, SIGKILL
            // stays due at 2 s.
            if (!session.killTime)
                session.killTime = killTime;
        }
    }
    // The thread may be sleeping without a limit and has to work out a timeout from the new kill
    // times.
    wake();
    return result;
}

void SessionWatcher::run()
{
    std::vector<pollfd> descriptors;
    while (true) {
        int timeout = -1;
        {
            const std::lock_guard lock(mutex);
            if (quitting)
                return;
            // Slot 0 is the wake descriptor, so the sessions begin at index 1.
            descriptors.assign(1, {wakeDescriptor, POLLIN, 0});
            for (const Session &session : sessions)
                descriptors.push_back({session.processDescriptor, POLLIN, 0});
            timeout = pollTimeout(std::chrono::steady_clock::now());
        }
        if (poll(descriptors.data(), descriptors.size(), timeout) < 0)
            continue;
        std::uint64_t wakeCount = 0;
        // Empties the counter, or poll() would return at once forever. A wake-up written after
        // this stays pending for the next round.
        while (read(wakeDescriptor, &wakeCount, sizeof wakeCount) > 0) {}

        std::vector<Session> ended;
        {
            const std::lock_guard lock(mutex);
            // Removed from the list before they are reaped, so that no signal can reach a
            // process id that the system has handed to someone else.
            for (auto descriptor = descriptors.begin() + 1; descriptor != descriptors.end(); ++descriptor) {
                if (descriptor->revents == 0)
                    continue;
                // Searched by descriptor because watch() may have grown the list since poll()
                // began. The search finds a match, as only this thread removes sessions while it
                // runs.
                const auto session = std::ranges::find(sessions, descriptor->fd, &Session::processDescriptor);
                ended.push_back(std::move(*session));
                sessions.erase(session);
            }
            killOverdue(std::chrono::steady_clock::now());
        }
        // Done without the lock, so that reaping and posting do not hold up watch() or stopAll().
        for (const Session &session : ended)
            finish(session);
    }
}

int SessionWatcher::pollTimeout(std::chrono::steady_clock::time_point now) const
{
    std::optional<std::chrono::steady_clock::time_point> earliest;
    for (const Session &session : sessions) {
        if (session.killTime && (!earliest || *session.killTime < *earliest))
            earliest = session.killTime;
    }
    if (!earliest)
        return -1;
    // Rounded up: 0.4 ms left gives 1 ms, where rounding down to 0 would make the loop spin until
    // the time came. A time already past gives 0.
    const auto wait = std::chrono::ceil<std::chrono::milliseconds>(*earliest - now);
    return static_cast<int>(std::max<std::chrono::milliseconds::rep>(wait.count(), 0));
}

void SessionWatcher::killOverdue(std::chrono::steady_clock::time_point now)
{
    for (Session &session : sessions) {
        if (session.killTime && *session.killTime <= now) {
            // The negative number addresses the whole process group, so children of the leader
            // that stayed in it are hit too.
            kill(-session.processId, SIGKILL);
            // Cleared, or pollTimeout() would keep returning 0 until the session was reaped.
            session.killTime.reset();
        }
    }
}

void SessionWatcher::finish(const Session &session)
{
    const SystemResult<int> result = waitForChildProcess(session.processId);
    close(session.processDescriptor);
    removeWindowListEntry(session.windowListEntry);
    if (session.terminationQueue.empty())
        return;
    const auto resultCode = result.succeeded() ? static_cast<std::uint16_t>(result.value) : unknownResult;
    TerminationQueue::post(session.terminationQueue, {session.id, resultCode});
}

void SessionWatcher::wake()
{
    const std::uint64_t one = 1;
    while (write(wakeDescriptor, &one, sizeof one) < 0 && errno == EINTR) {}
}
