#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

// Runs tasks on a thread of its own, one at a time and in the order in which they were posted, so
// that the poster can go on with the next piece of work while the last one is finished. Every
// posted task runs, also when the worker is destroyed with tasks still waiting. The one thread that
// posts may also drain: it then runs the tasks that the worker has not started yet itself, still
// one at a time and in order, rather than wait until the worker gets to them.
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
    // With the lock held: runs the first task waiting, without the lock.
    void runFirst(std::unique_lock<std::mutex> &lock);

    std::mutex mutex;
    std::condition_variable posted;
    std::condition_variable settled;
    std::deque<Task> tasks;
    bool running = false;  // a task taken from the queue, by either thread, has not ended yet
    bool draining = false; // the posting thread runs the tasks left
    bool stopping = false;
    std::thread thread; // last: starts once the members above exist
};
