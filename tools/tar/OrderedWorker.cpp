#include "tools/tar/OrderedWorker.h"

OrderedWorker::OrderedWorker() : thread([this] { work(); }) {}

OrderedWorker::~OrderedWorker()
{
    {
        const std::lock_guard lock(mutex);
        stopping = true;
    }
    posted.notify_one();
    thread.join();
}

void OrderedWorker::post(Task task)
{
    {
        const std::lock_guard lock(mutex);
        tasks.push_back(std::move(task));
    }
    posted.notify_one();
}

void OrderedWorker::drain()
{
    std::unique_lock lock(mutex);
    // What the worker has not taken yet runs here, at once, rather than when the worker gets to it;
    // the worker takes no more meanwhile.
    draining = true;
    settled.wait(lock, [this] { return !running; });
    while (!tasks.empty())
        runFirst(lock);
    draining = false;
}

void OrderedWorker::runFirst(std::unique_lock<std::mutex> &lock)
{
    Task task = std::move(tasks.front());
    tasks.pop_front();
    running = true;
    lock.unlock();
    task();
    lock.lock();
    running = false;
}

void OrderedWorker::work()
{
    std::unique_lock lock(mutex);
    for (;;) {
        posted.wait(lock, [this] { return (!tasks.empty() && !draining) || stopping; });
        if (tasks.empty())
            return;
        runFirst(lock);
        settled.notify_all();
    }
}
