#include "platform/UiThread.h"

#include "platform/system/IThread.h"

#include <QCoreApplication>
#include <QThread>

#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>

namespace {

// A call handed to the user-interface thread. The hand-over goes through a standard mutex, not
// only through Qt's event queue, so that ThreadSanitizer sees the order of the two threads.
struct PendingCall
{
    const std::function<void()> *operation;
    // What the operation threw, for the caller to rethrow: it must not reach Qt's event loop.
    std::exception_ptr failure;
    bool done = false;
};

std::mutex pendingMutex;
std::condition_variable callDone;
// Told of each call handed over and of each thread ended, for the user-interface thread's waits.
std::condition_variable callPending;
std::deque<PendingCall *> pendingCalls;

void runPendingCalls()
{
    std::unique_lock lock(pendingMutex);
    while (!pendingCalls.empty()) {
        PendingCall *call = pendingCalls.front();
        pendingCalls.pop_front();
        lock.unlock();
        try {
            (*call->operation)();
        } catch (...) {
            call->failure = std::current_exception();
        }
        lock.lock();
        call->done = true;
        callDone.notify_all();
    }
}

} // namespace

bool isUiThread()
{
    const QCoreApplication *application = QCoreApplication::instance();
    return application == nullptr || QThread::currentThread() == application->thread();
}

void runOnUiThread(const std::function<void()> &operation)
{
    if (isUiThread()) {
        operation();
        return;
    }
    PendingCall call{&operation, {}};
    {
        const std::lock_guard lock(pendingMutex);
        pendingCalls.push_back(&call);
        callPending.notify_all();
    }
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [] { runPendingCalls(); }, Qt::QueuedConnection);
    std::unique_lock lock(pendingMutex);
    callDone.wait(lock, [&call] { return call.done; });
    if (call.failure)
        std::rethrow_exception(call.failure);
}

void stopServingUiCalls(IThread &thread)
{
    if (!isUiThread()) {
        thread.stop();
        return;
    }
    bool ended = false;
    thread.askToStop([&ended] {
        // Told under the lock: once the wait below has seen `ended`, nobody touches it.
        const std::lock_guard lock(pendingMutex);
        ended = true;
        callPending.notify_all();
    });
    std::unique_lock lock(pendingMutex);
    while (true) {
        callPending.wait(lock, [&ended] { return ended || !pendingCalls.empty(); });
        if (ended)
            break;
        lock.unlock();
        runPendingCalls();
        lock.lock();
    }
    lock.unlock();
    // The function has returned: what is left of its thread touches no control.
    thread.stop();
}
