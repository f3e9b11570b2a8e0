#pragma once

#include "platform/system/SystemResult.h"
#include "platform/system/UniqueFd.h"
#include "platform/system/WindowList.h"

#include <chrono>
#include <cstdint>
#include <mutex>
#include <optional>
#include <poll.h>
#include <string>
#include <sys/types.h>
#include <thread>
#include <vector>

// Keeps the running child sessions: one thread waits for all of them, reaps each that ends,
// removes its window-list entry and posts its end into its termination queue; it also ends the
// sessions that a stop has not ended within the grace period. When the system refuses to poll
// (too little memory, more descriptors than the process may have), it looks for ended sessions
// every retryInterval instead.
class SessionWatcher
{
public:
    static constexpr std::chrono::seconds gracePeriod{2};
    static constexpr std::chrono::milliseconds retryInterval{100};

    static SessionWatcher &instance();
    ~SessionWatcher();
    SessionWatcher(const SessionWatcher &) = delete;
    SessionWatcher &operator=(const SessionWatcher &) = delete;

    // Starts the watching thread if it does not run yet.
    SystemResult<void> prepare();
    // Takes over a started session leader and the descriptor that tells of its end; gives the
    // session's id. Call prepare() first.
    std::uint16_t watch(pid_t processId, UniqueFd processDescriptor, SwitchHandle windowListEntry,
                        std::string terminationQueue);
    // See stopAllChildSessions().
    SystemResult<void> stopAll();

private:
    struct Session
    {
        std::uint16_t id;
        pid_t processId;
        UniqueFd processDescriptor;
        SwitchHandle windowListEntry;
        std::string terminationQueue;
        std::optional<std::chrono::steady_clock::time_point> killTime;
    };

    SessionWatcher() = default;
    void run();
    // Waits for a session's end, a wake or the timeout: true when poll has marked the ready
    // descriptors, false when it failed and the sessions must be looked at one by one.
    bool waitForEvents(std::vector<pollfd> &descriptors, int timeout) const;
    // Takes the sessions that have ended out of the list: those of `readyIds` after a poll,
    // otherwise every one that has ended.
    std::vector<Session> takeEnded(const std::vector<std::uint16_t> &readyIds, bool polled);
    int pollTimeout(std::chrono::steady_clock::time_point now) const;
    void killOverdue(std::chrono::steady_clock::time_point now);
    static void finish(Session &session);
    void wake();

    std::mutex mutex;
    std::vector<Session> sessions;
    std::uint16_t lastId = 0;
    UniqueFd wakeDescriptor;
    bool quitting = false;
    std::thread thread;
};
