#include "tools/tar/PendingTemp.h"

#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cstddef>
#include <cstring>
#include <pthread.h>

namespace {

constexpr int cleanupSignals[] = {SIGTERM, SIGINT, SIGHUP, SIGQUIT, SIGPIPE};

// The record that the signal handler reads. Extraction writes it on the main thread or on the
// thread that links finished files into place, and a signal may arrive on either thread at any
// time. The version is odd while the record is being written: the handler copies the record only
// between two equal, even readings, and a writer keeps the signals away from its own thread while
// it writes, so that the handler never waits for a writer it has interrupted. Every access is
// sequentially consistent, so that a reading of the name can never fall outside its two readings
// of the version.
std::atomic<char> pendingName[NAME_MAX + 1];
std::atomic<int> pendingDirectory{-1};
std::atomic<bool> pending{false};
std::atomic<unsigned> version{0};
// The handler may only touch atomics that need no lock.
static_assert(std::atomic<char>::is_always_lock_free && std::atomic<unsigned>::is_always_lock_free &&
              std::atomic<int>::is_always_lock_free && std::atomic<bool>::is_always_lock_free);

sigset_t cleanupSignalSet()
{
    sigset_t set;
    sigemptyset(&set);
    for (int signalNumber : cleanupSignals)
        sigaddset(&set, signalNumber);
    return set;
}

class CleanupSignalsHeld
{
public:
    CleanupSignalsHeld()
    {
        const sigset_t held = cleanupSignalSet();
        pthread_sigmask(SIG_BLOCK, &held, &previous);
    }
    ~CleanupSignalsHeld() { pthread_sigmask(SIG_SETMASK, &previous, nullptr); }
    CleanupSignalsHeld(const CleanupSignalsHeld &) = delete;
    CleanupSignalsHeld &operator=(const CleanupSignalsHeld &) = delete;

private:
    sigset_t previous;
};

extern "C" void removePendingAndDie(int signalNumber)
{
    char name[NAME_MAX + 1];
    int directory = -1;
    bool found = false;
    while (true) {
        const unsigned before = version.load();
        if (before % 2 != 0)
            continue;
        found = pending.load();
        directory = pendingDirectory.load();
        for (std::size_t index = 0; index < sizeof name; ++index)
            name[index] = pendingName[index].load();
        if (version.load() == before)
            break;
    }
    if (found)
        unlinkat(directory, name, 0);
    signal(signalNumber, SIG_DFL);
    raise(signalNumber);
}

} // namespace

namespace PendingTemp {

void installSignalHandlers()
{
    struct sigaction action = {};
    action.sa_handler = removePendingAndDie;
    action.sa_mask = cleanupSignalSet();
    for (int signalNumber : cleanupSignals)
        sigaction(signalNumber, &action, nullptr);
}

void set(int directoryFd, const char *name)
{
    const CleanupSignalsHeld held;
    version.fetch_add(1);
    const std::size_t length = strnlen(name, NAME_MAX);
    for (std::size_t index = 0; index <= NAME_MAX; ++index)
        pendingName[index].store(index < length ? name[index] : '\0');
    pendingDirectory.store(directoryFd);
    pending.store(true);
    version.fetch_add(1);
}

// The temporary name is gone, renamed into place or removed: a handler that still reads the old
// record unlinks a name that no longer exists.
void clear()
{
    pending.store(false);
}

} // namespace PendingTemp
