#include "platform/system/SessionWatcher.h"

#include "platform/system/ChildProcess.h"
#include "platform/system/FileIo.h"
#include "platform/system/TerminationQueue.h"

#include <algorithm>
#include <cerrno>
#include <poll.h>
#include <signal.h>
#include <sys/eventfd.h>
#include <sys/wait.h>
#include <system_error>

namespace {

// Reported when a session's end was seen but its status could not be had: a failure, as a
// signed 16-bit number -1.
constexpr std::uint16_t unknownResult = 0xFFFF;

// Whether child `processId` has ended, left unreaped. A child that cannot be waited for at all
// has been reaped by someone else: it has ended too, and finish() reports its result as unknown.
bool hasEnded(pid_t processId)
{
    siginfo_t info{};
    return waitid(P_PID, static_cast<id_t>(processId), &info, WEXITED | WNOHANG | WNOWAIT) != 0 || info.si_pid != 0;
}

} // namespace

SessionWatcher &SessionWatcher::instance()
{
    static SessionWatcher watcher;
    return watcher;
}

// Sessions that still run when the process ends are left to run; only our descriptors go.
SessionWatcher::~SessionWatcher()
{
    {
        const std::lock_guard lock(mutex);
        quitting = true;
    }
    if (thread.joinable()) {
        wake();
        thread.join();
    }
}

SystemResult<void> SessionWatcher::prepare()
{
    const std::lock_guard lock(mutex);
    if (thread.joinable())
        return SystemResult<void>::success();
    if (!wakeDescriptor.valid()) {
        wakeDescriptor.reset(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK));
        if (!wakeDescriptor.valid())
            return SystemResult<void>::failure(errno);
    }
    try {
        thread = std::thread([this] { run(); });
    } catch (const std::system_error &error) {
        return SystemResult<void>::failure(error.code().value());
    }
    return SystemResult<void>::success();
}

std::uint16_t SessionWatcher::watch(pid_t processId, UniqueFd processDescriptor, SwitchHandle windowListEntry,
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
        sessions.push_back(
            {id, processId, std::move(processDescriptor), windowListEntry, std::move(terminationQueue), {}});
    }
    wake();
    return id;
}

SystemResult<void> SessionWatcher::stopAll()
{
    int result = 0;
    {
        const std::lock_guard lock(mutex);
        if (sessions.empty())
            return SystemResult<void>::failure(ESRCH);
        const auto killTime = std::chrono::steady_clock::now() + gracePeriod;
        for (Session &session : sessions) {
            // A leader that has just ended but is not yet reaped still holds its group: ESRCH
            // then only means that nothing is left to stop.
            if (kill(-session.processId, SIGTERM) != 0 && errno != ESRCH && result == 0)
                result = errno;
            if (!session.killTime)
                session.killTime = killTime;
        }
    }
    wake();
    return result == 0 ? SystemResult<void>::success() : SystemResult<void>::failure(result);
}

void SessionWatcher::run()
{
    std::vector<pollfd> descriptors;
    std::vector<std::uint16_t> polledIds; // the session of each descriptor after the wake descriptor
    while (true) {
        int timeout = -1;
        {
            const std::lock_guard lock(mutex);
            if (quitting)
                return;
            descriptors.assign(1, {wakeDescriptor.get(), POLLIN, 0});
            polledIds.clear();
            for (const Session &session : sessions) {
                descriptors.push_back({session.processDescriptor.get(), POLLIN, 0});
                polledIds.push_back(session.id);
            }
            timeout = pollTimeout(std::chrono::steady_clock::now());
        }
        const bool polled = waitForEvents(descriptors, timeout);
        std::uint64_t wakeCount = 0;
        while (readSome(wakeDescriptor.get(), &wakeCount, sizeof wakeCount) > 0) {}

        std::vector<std::uint16_t> readyIds;
        for (std::size_t i = 0; i < polledIds.size(); ++i) {
            if (descriptors[i + 1].revents != 0)
                readyIds.push_back(polledIds[i]);
        }
        std::vector<Session> ended;
        {
            const std::lock_guard lock(mutex);
            ended = takeEnded(readyIds, polled);
            killOverdue(std::chrono::steady_clock::now());
        }
        for (Session &session : ended)
            finish(session);
    }
}

bool SessionWatcher::waitForEvents(std::vector<pollfd> &descriptors, int timeout) const
{
    for (pollfd &descriptor : descriptors)
        descriptor.revents = 0;
    if (poll(descriptors.data(), descriptors.size(), timeout) >= 0 || errno == EINTR)
        return true;
    // Without poll the sessions are looked at after a pause, which a wake still ends early.
    const auto retry = timeout < 0 ? retryInterval : std::min(std::chrono::milliseconds(timeout), retryInterval);
    pollfd wakeOnly{wakeDescriptor.get(), POLLIN, 0};
    if (poll(&wakeOnly, 1, static_cast<int>(retry.count())) < 0 && errno != EINTR)
        std::this_thread::sleep_for(retry);
    return false;
}

std::vector<SessionWatcher::Session> SessionWatcher::takeEnded(const std::vector<std::uint16_t> &readyIds, bool polled)
{
    // Removed from the list before they are reaped, so that no signal can reach a process id
    // that the system has handed to someone else.
    std::vector<Session> ended;
    for (auto session = sessions.begin(); session != sessions.end();) {
        const bool sessionEnded =
            polled ? std::ranges::find(readyIds, session->id) != readyIds.end() : hasEnded(session->processId);
        if (!sessionEnded) {
            ++session;
            continue;
        }
        ended.push_back(std::move(*session));
        session = sessions.erase(session);
    }
    return ended;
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
    const auto wait = std::chrono::ceil<std::chrono::milliseconds>(*earliest - now);
    return static_cast<int>(std::max<std::chrono::milliseconds::rep>(wait.count(), 0));
}

void SessionWatcher::killOverdue(std::chrono::steady_clock::time_point now)
{
    for (Session &session : sessions) {
        if (session.killTime && *session.killTime <= now) {
            kill(-session.processId, SIGKILL);
            session.killTime.reset();
        }
    }
}

void SessionWatcher::finish(Session &session)
{
    const SystemResult<int> result = waitForChildProcess(session.processId);
    session.processDescriptor.reset();
    removeWindowListEntry(session.windowListEntry);
    if (session.terminationQueue.empty())
        return;
    const auto resultCode = result.succeeded() ? static_cast<std::uint16_t>(result.value) : unknownResult;
    TerminationQueue::post(session.terminationQueue, {session.id, resultCode});
}

void SessionWatcher::wake()
{
    const std::uint64_t one = 1;
    // Cannot fail: the watcher reads the counter back long before it could overflow.
    writeAll(wakeDescriptor.get(), &one, sizeof one);
}
