#include "platform/UiThread.h"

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
    }
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [] { runPendingCalls(); }, Qt::QueuedConnection);
    std::unique_lock lock(pendingMutex);
    callDone.wait(lock, [&call] { return call.done; });
    if (call.failure)
        std::rethrow_exception(call.failure);
}
