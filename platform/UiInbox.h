#pragma once

#include <QObject>

#include <functional>
#include <mutex>
#include <utility>
#include <vector>

// What every inbox shares: its place on the user-interface thread and the queued call that
// drains it there. A class template cannot be a QObject itself.
class UiInboxBase : public QObject
{
    Q_OBJECT

public:
    // On the user-interface thread: hands everything waiting to the receiver now.
    virtual void drain() = 0;

protected:
    UiInboxBase();
    ~UiInboxBase() override = default;
    // Queues one call of drain() on the user-interface thread; nothing before the application
    // exists, where the user-interface thread drains by itself.
    void wake();

private:
    Q_INVOKABLE void drainQueued() { drain(); }
};

// Hands items from any thread to the user-interface thread without waiting for it. post() adds an
// item; the first item into an empty inbox queues one call on the user-interface thread, which
// gives every item waiting by then, in the order posted, to the receiver. The items cross under a
// standard mutex, not only through Qt's event queue, so that ThreadSanitizer sees the order of the
// threads; the queued call goes by name and carries nothing made on the posting thread.
template <typename T>
class UiInbox final : public UiInboxBase
{
public:
    // Called on the user-interface thread with the items taken, never with none.
    using Receiver = std::function<void(std::vector<T> &items)>;

    explicit UiInbox(Receiver receive) : receive(std::move(receive)) {}

    // Any thread.
    void post(T item)
    {
        bool wasEmpty = false;
        {
            const std::lock_guard lock(mutex);
            wasEmpty = waiting.empty();
            waiting.push_back(std::move(item));
        }
        if (wasEmpty)
            wake();
    }

    // Any thread: forgets the items waiting, which no receiver then sees.
    void discard()
    {
        const std::lock_guard lock(mutex);
        waiting.clear();
    }

    void drain() override
    {
        std::vector<T> taken;
        {
            const std::lock_guard lock(mutex);
            taken.swap(waiting);
        }
        if (!taken.empty())
            receive(taken);
    }

private:
    const Receiver receive;
    std::mutex mutex;
    std::vector<T> waiting;
};
