#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

// Runs tasks on a thread of its own, one at a time and in the order in which they were posted, so
// that the poster can go on with the next piece of work while the last one is finished. Every
// posted task runs, also when the worker is destroyed with tasks still waiting.
class OrderedWorker
{
public:
    using Task = std::function<void()>;

    OrderedWorker();
    ~OrderedWorker();
    OrderedWorker(const OrderedWorker &) = delete;
    OrderedWorker &operator=(const OrderedWorker &) = delete;

    void post(Task task);
    // Returns once every task posted so far has run.
    void drain();

private:
    void work();

    std::mutex mutex;
    std::condition_variable posted;
    std::condition_variable settled;
    std::deque<Task> tasks;
    bool running = false; // a task taken from the queue has not ended yet
    bool stopping = false;
    std::thread thread; // last: starts once the members above exist
};
