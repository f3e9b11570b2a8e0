#pragma once

#include "platform/system/SystemResult.h"

#include <cstdint>
#include <string>
#include <sys/types.h>
#include <vector>

// What a child session is started with.
struct ChildSessionStart
{
    std::string programPath;
    // The argument vector after the program's name.
    std::vector<std::string> arguments;
    // The write end of the output pipe: the session's standard output and standard error.
    int outputDescriptor = -1;
    // The title of the session's window-list entry.
    std::string title;
    // The termination queue that learns of the session's end; none when empty.
    std::string terminationQueue;
    // When not -1, the session's descriptor inheritedDescriptorNumber (platform/ChildProcess.h).
    int inheritedDescriptor = -1;
    // Variables set in the session's environment over this process's, each "NAME=value".
    std::vector<std::string> environment{};
};

struct ChildSessionIds
{
    std::uint16_t sessionId = 0;
    pid_t processId = 0;
};

// Starts the program as a child session: in a session and process group of its own, without a
// terminal, standard input from /dev/null, standard output and standard error on the output
// descriptor, the inherited descriptor when there is one, the environment of this process with the
// start's variables set over it, and the current directory of this process. The session gets a window-list entry. A
// watcher reaps it when it ends, removes the entry and posts the session id and the result code (the exit status, or
// 128 + N after signal N) into its termination queue. Fails with the errno value when the program cannot be started;
// nothing is left running then.
SystemResult<ChildSessionIds> startChildSession(const ChildSessionStart &start);

// Sends SIGTERM to the process group of every child session that still runs and SIGKILL to
// those that have not ended after a short grace period. Returns at once; fails with ESRCH when no
// session runs, or with the errno value of a signal that could not be sent.
SystemResult<void> stopAllChildSessions();
