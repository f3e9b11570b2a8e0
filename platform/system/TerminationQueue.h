#pragma once

#include "platform/system/SystemResult.h"

#include <cstdint>
#include <memory>
#include <string>

// What a child session's end puts into its termination queue: two 16-bit words.
struct TerminationElement
{
    std::uint16_t sessionId = 0;
    std::uint16_t resultCode = 0;
};

// A named first-in first-out queue inside the process, through which child sessions report
// their end. Elements are handed to the reader by value, so reading frees them.
class TerminationQueue
{
public:
    // A queue that is not open; create() gives an open one.
    TerminationQueue() = default;
    ~TerminationQueue();
    TerminationQueue(TerminationQueue &&other) noexcept = default;
    TerminationQueue &operator=(TerminationQueue &&other) noexcept;
    TerminationQueue(const TerminationQueue &) = delete;
    TerminationQueue &operator=(const TerminationQueue &) = delete;

    // Fails with EEXIST while a queue of that name is open.
    static SystemResult<TerminationQueue> create(const std::string &name);
    // Appends to the open queue `name`; fails with ENOENT when there is none.
    static int post(const std::string &name, TerminationElement element);

    // Waits for the first element and takes it. Fails with EBADF when the queue is not open or
    // is closed while the reader waits.
    SystemResult<TerminationElement> read();
    // Frees the name; elements not yet read are dropped. Safe while another thread reads.
    void close();

private:
    struct State;
    explicit TerminationQueue(std::shared_ptr<State> state) : state(std::move(state)) {}

    std::shared_ptr<State> state;
};
