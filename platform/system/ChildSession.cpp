/*
 * Starts a program as the leader of its own session and hands it to the SessionWatcher, which
 * looks after it from then on. Until that hand-over the start itself is responsible for the child,
 * so a failure after the spawn has to kill and reap it here.
 */
#include "platform/system/ChildSession.h"

#include "platform/system/ChildProcess.h"
#include "platform/system/SessionWatcher.h"
#include "platform/system/UniqueFd.h"
#include "platform/system/WindowList.h"

#include <cerrno>
#include <signal.h>
#include <sys/syscall.h>
#include <unistd.h>
#include <utility>

namespace {

// Debian 12's C library declares pidfd_open without C linkage for C++, so the call goes direct.
int openProcessDescriptor(pid_t processId)
{
    return static_cast<int>(syscall(SYS_pidfd_open, processId, 0));
}

} // namespace

SystemResult<ChildSessionIds> startChildSession(const ChildSessionStart &start)
{
    SessionWatcher &watcher = SessionWatcher::instance();
    // Comes before the spawn, so that a watcher that cannot start leaves no child behind.
    if (const SystemResult<void> prepared = watcher.prepare(); !prepared.succeeded())
        return SystemResult<ChildSessionIds>::failure(prepared.error);

    // With a session of its own the child's process id is also its group id, which the kill() with
    // a negative id below relies on.
    const SystemResult<pid_t> started =
        spawnChildProcess(start.programPath, start.arguments,
                          ChildProcessOptions{.ownSession = true,
                                              .outputDescriptor = start.outputDescriptor,
                                              .inheritedDescriptor = start.inheritedDescriptor,
                                              .environment = start.environment});
    if (!started.succeeded())
        return SystemResult<ChildSessionIds>::failure(started.error);
    const pid_t processId = started.value;

    // Opened before anyone reaps the child, so the descriptor surely names this process.
    UniqueFd processDescriptor(openProcessDescriptor(processId));
    if (!processDescriptor.valid()) {
        // Saved first, since kill() and the wait may overwrite errno.
        const int error = errno;
        kill(-processId, SIGKILL);
        waitForChildProcess(processId);
        return SystemResult<ChildSessionIds>::failure(error);
    }

    // Added before the watcher knows the session: a short-lived program may end at once, and its
    // entry must exist by the time it is to be removed.
    const SwitchHandle entry = addWindowListEntry(start.title, processId);
    const std::uint16_t sessionId =
        watcher.watch(processId, std::move(processDescriptor), entry, start.terminationQueue);
    return SystemResult<ChildSessionIds>::success({sessionId, processId});
}

SystemResult<void> stopAllChildSessions()
{
    return SessionWatcher::instance().stopAll();
}
