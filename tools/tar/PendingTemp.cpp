#include "tools/tar/PendingTemp.h"

#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cstring>

namespace {

// Written by the main thread, read by the signal handler that interrupts it: the flag is raised only
// after the name is complete and lowered before the name changes.
char pendingName[NAME_MAX + 1];
std::atomic<int> pendingDirectory{-1};
std::atomic<bool> pending{false};

constexpr int cleanupSignals[] = {SIGTERM, SIGINT, SIGHUP, SIGQUIT, SIGPIPE};

extern "C" void removePendingAndDie(int signalNumber)
{
    if (pending.load())
        unlinkat(pendingDirectory.load(), pendingName, 0);
    signal(signalNumber, SIG_DFL);
    raise(signalNumber);
}

} // namespace

namespace PendingTemp {

void installSignalHandlers()
{
    struct sigaction action
    {};
    action.sa_handler = removePendingAndDie;
    sigemptyset(&action.sa_mask);
    for (int signalNumber : cleanupSignals)
        sigaddset(&action.sa_mask, signalNumber);
    for (int signalNumber : cleanupSignals)
        sigaction(signalNumber, &action, nullptr);
}

void set(int directoryFd, const char *name)
{
    pending.store(false);
    std::strncpy(pendingName, name, NAME_MAX);
    pendingName[NAME_MAX] = '\0';
    pendingDirectory.store(directoryFd);
    pending.store(true);
}

void clear()
{
    pending.store(false);
}

} // namespace PendingTemp
