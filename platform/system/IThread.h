#pragma once

#include "platform/system/SystemResult.h"
#include "platform/system/UniqueFd.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

// A thread of the class library: runs one function, and can be asked to stop. stop() asks the
// function to end and waits for it, so it must not be called on the user-interface thread while
// the function may still call a control (that call would wait for the user-interface thread);
// stopServingUiCalls (platform/UiThread.h) serves such calls while it waits.
// Any thread may call start() and stop(), also at the same time and also the function itself.
class IThread
{
public:
    // Tells a running function that it should end, and lets its waits end early.
    class StopSignal
    {
    public:
        enum class Wake { readable, stopped, timedOut };

        StopSignal(const StopSignal &) = delete;
        StopSignal &operator=(const StopSignal &) = delete;

        bool isRequested() const { return requested.load(); }
        // Waits until `descriptor` has data (or all its writers are gone) or a stop is
        // requested; a stop wins when both have happened.
        Wake waitUntilReadable(int descriptor) const;
        // The same, but gives up once `timeout` has passed.
        Wake waitUntilReadable(int descriptor, std::chrono::milliseconds timeout) const;
        void waitForStop() const;

    private:
        friend class IThread;
        explicit StopSignal(UniqueFd event) : event(std::move(event)) {}
        void request();
        Wake waitUntil(int descriptor, std::optional<std::chrono::steady_clock::time_point> deadline) const;

        std::atomic<bool> requested{false};
        const UniqueFd event;
    };

    using Function = std::function<void(const StopSignal &)>;

    IThread() = default;
    ~IThread();
    IThread(const IThread &) = delete;
    IThread &operator=(const IThread &) = delete;

    // Runs `function` on a new thread. Fails with EBUSY while the previous function still runs,
    // or with the errno value of the system when it has no thread or event descriptor to give.
    SystemResult<void> start(Function function);
    // Starts `function` as start() does, but a function before that still runs (ending, say) is
    // stopped first, by `stopBefore` when given, and the start made again.
    SystemResult<void> restart(Function function, void (*stopBefore)(IThread &thread) = nullptr);
    // Asks the function to end and waits until it has. Nothing when no function was started.
    // A function that stops its own thread only asks; nobody waits.
    void stop();
    // Asks the function to end without waiting: `ended` is called once it has, on its thread as
    // it ends, or at once on this one when no function runs. A stop() afterwards joins the thread.
    // Every notice given is called once, also when several wait for the same end.
    void askToStop(std::function<void()> ended);
    bool isRunning() const { return running.load(); }

private:
    SystemResult<void> launch(Function function);
    void functionEnded();

    // Guards everything below but `running`. Nobody joins a thread while holding it, and a
    // function's thread takes it only after the function has ended.
    std::mutex control;
    std::condition_variable runEnded;
    std::thread thread;
    std::unique_ptr<StopSignal> signal;
    // What askToStop() was given, for the end of the run.
    std::vector<std::function<void()>> endNotices;
    // Counts of the functions started and ended, so that a stop waits for the run it asked to
    // end and not for one that another thread has started since.
    std::uint64_t runsStarted = 0;
    std::uint64_t runsEnded = 0;
    std::atomic<bool> running{false};
};
