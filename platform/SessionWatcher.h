#pragma once

#include "platform/WindowList.h"

#include <chrono>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <sys/types.h>
#include <thread>
#include <vector>

// Keeps the running child sessions: one thread waits for all of them, reaps each that ends,
// removes its window-list entry and posts its end into its termination queue; it also ends the
// sessions that a stop has not ended within the grace period.
class SessionWatcher
{
public:
    static constexpr std::chrono::seconds gracePeriod{2};

    static SessionWatcher &instance();
    ~SessionWatcher();
    SessionWatcher(const SessionWatcher &) = delete;
    SessionWatcher &operator=(const SessionWatcher &) = delete;

    // Starts the watching thread if it does not run yet: 0, or the errno value of the failure.
    int prepare();
    // Takes over a started session leader and the descriptor that tells of its end; gives the
    // session's id. Call prepare() first.
    std::uint16_t watch(pid_t processId, int processDescriptor, SwitchHandle windowListEntry,
                        std::string terminationQueue);
    // See stopAllChildSessions().
    int stopAll();

private:
    struct Session
    {
        std::uint16_t id;
        pid_t processId;
        int processDescriptor;
        SwitchHandle windowListEntry;
        std::string terminationQueue;
        std::optional<std::chrono::steady_clock::time_point> killTime;
    };

    SessionWatcher() = default;
    void run();
    int pollTimeout(std::chrono::steady_clock::time_point now) const;
    void killOverdue(std::chrono::steady_clock::time_point now);
    static void finish(const Session &session);
    void wake();

    std::mutex mutex;
    std::vector<Session> sessions;
    std::uint16_t lastId = 0;
    int wakeDescriptor = -1;
    bool quitting = false;
    std::thread thread;
};
