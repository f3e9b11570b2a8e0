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
    settled.wait(lock, [this] { return tasks.empty() && !running; });
}

void OrderedWorker::work()
{
    std::unique_lock lock(mutex);
    for (;;) {
        posted.wait(lock, [this] { return !tasks.empty() || stopping; });
        if (tasks.empty())
            return;
        Task task = std::move(tasks.front());
        tasks.pop_front();
        running = true;
        lock.unlock();
        task();
        lock.lock();
        running = false;
        if (tasks.empty())
            settled.notify_all();
    }
}
