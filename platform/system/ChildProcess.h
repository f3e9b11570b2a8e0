#pragma once

#include "platform/system/SystemResult.h"

#include <string>
#include <sys/types.h>
#include <vector>

struct ChildProcessOptions
{
    // A session and process group of its own, without a terminal.
    bool ownSession = false;
    // When not -1, the child's standard output and standard error; otherwise this process's.
    int outputDescriptor = -1;
    // When not -1, passed to the child as its descriptor inheritedDescriptorNumber.
    int inheritedDescriptor = -1;
    // Variables set in the child's environment over the inherited ones, each "NAME=value".
    std::vector<std::string> environment{};
};

// The number under which the child gets ChildProcessOptions::inheritedDescriptor.
inline constexpr int inheritedDescriptorNumber = 3;

// Starts the program file `programPath` with the argument vector of its file name and
// `arguments`, no shell. The child inherits the environment and the current directory, reads
// standard input from /dev/null, gets no other descriptor of this process but the inherited one, and starts with every
// signal at its default and none blocked. Fails with the errno value when it cannot be started.
SystemResult<pid_t> spawnChildProcess(const std::string &programPath, const std::vector<std::string> &arguments,
                                      const ChildProcessOptions &options);

// Waits for child `processId` and gives its result code, or the errno value of a failed wait.
SystemResult<int> waitForChildProcess(pid_t processId);

// Runs the program as a child process of this one and waits for it to end: its result code,
// or the errno value when it could not be started. Its output is this process's own; its
// environment is this process's with `environment` ("NAME=value" each) set over it.
SystemResult<int> runProgram(const std::string &programPath, const std::vector<std::string> &arguments,
                             const std::vector<std::string> &environment = {});
