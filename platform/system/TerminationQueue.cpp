/*
 * Passes elements between threads through queues that are found by name. create() enters a weak
 * reference to the queue's state into a process-wide table, post() looks the state up there and
 * appends to it, and read() blocks until an element arrives or close() ends the wait. The table's
 * mutex and a queue's mutex are taken one after the other, never together, so their order cannot
 * cause a deadlock.
 */
#include "platform/system/TerminationQueue.h"

#include <cerrno>
#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>

struct TerminationQueue::State
{
    explicit State(std::string name) : name(std::move(name)) {}

    const std::string name;
    std::mutex mutex;
    std::condition_variable arrived;
    std::deque<TerminationElement> elements;
    bool closed = false;
};

namespace {

struct QueueNames
{
    std::mutex mutex;
    // State is private to TerminationQueue, so the pointer is kept untyped and post() casts it
    // back; being weak, it does not keep a queue's state alive.
    std::map<std::string, std::weak_ptr<void>> open;
};

// Never destroyed: child-session watchers may still post while the process ends.
QueueNames &queueNames()
{
    static QueueNames *const names = new QueueNames;
    return *names;
}

} // namespace

TerminationQueue::~TerminationQueue()
{
    close();
}

TerminationQueue &TerminationQueue::operator=(TerminationQueue &&other) noexcept
{
    if (this != &other) {
        close();
        state = std::move(other.state);
    }
    return *this;
}

SystemResult<TerminationQueue> TerminationQueue::create(const std::string &name)
{
    QueueNames &names = queueNames();
    const std::lock_guard lock(names.mutex);
    if (names.open.contains(name))
        return SystemResult<TerminationQueue>::failure(EEXIST);
    auto state = std::make_shared<State>(name);
    names.open.emplace(name, state);
    return SystemResult<TerminationQueue>::success(TerminationQueue(std::move(state)));
}

int TerminationQueue::post(const std::string &name, TerminationElement element)
{
    std::shared_ptr<State> state;
    {
        QueueNames &names = queueNames();
        const std::lock_guard lock(names.mutex);
        const auto found = names.open.find(name);
        if (found != names.open.end())
            state = std::static_pointer_cast<State>(found->second.lock());
    }
    if (state == nullptr)
        return ENOENT;
    const std::lock_guard lock(state->mutex);
    // close() may have run between the lookup and this lock; without the check the element would
    // be added to a queue that read() no longer takes from.
    if (state->closed)
        return ENOENT;
    state->elements.push_back(element);
    state->arrived.notify_one();
    return 0;
}

SystemResult<TerminationElement> TerminationQueue::read()
{
    if (state == nullptr)
        return SystemResult<TerminationElement>::failure(EBADF);
    std::unique_lock lock(state->mutex);
    state->arrived.wait(lock, [this] { return state->closed || !state->elements.empty(); });
    if (state->closed)
        return SystemResult<TerminationElement>::failure(EBADF);
    const TerminationElement element = state->elements.front();
    state->elements.pop_front();
    return SystemResult<TerminationElement>::success(element);
}

void TerminationQueue::close()
{
    if (state == nullptr)
        return;
    {
        QueueNames &names = queueNames();
        const std::lock_guard lock(names.mutex);
        const auto found = names.open.find(state->name);
        // After a first close() the name may belong to a newer queue; a second close(), such as
        // the destructor's, must leave that entry in place.
        if (found != names.open.end() && found->second.lock() == state)
            names.open.erase(found);
    }
    const std::lock_guard lock(state->mutex);
    state->closed = true;
    state->elements.clear();
    state->arrived.notify_all();
}
