/*
 * Starts programs with posix_spawn and turns their wait status into a single result number. A
 * start gathers the argument vector, the environment and a SpawnSetup, all of which hold pointers
 * or resources that must last until posix_spawn returns. A successful start leaves the caller with
 * a child to reap through waitForChildProcess(); runProgram() does both steps in turn.
 */
#include "platform/system/ChildProcess.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <string_view>
#include <sys/wait.h>

extern char **environ;

namespace {

// The attributes and descriptor actions of posix_spawn, released however the start goes.
class SpawnSetup
{
public:
    // The child carries out the descriptor actions in the order they are added here, so the
    // closing of everything else has to come last.
    explicit SpawnSetup(const ChildProcessOptions &options)
    {
        posix_spawnattr_init(&attributes);
        posix_spawn_file_actions_init(&actions);
        sigset_t signals;
        sigemptyset(&signals);
        // A blocked-signal mask survives exec, so without this the child would start with whatever
        // the calling thread has blocked.
        posix_spawnattr_setsigmask(&attributes, &signals);
        sigfillset(&signals);
        // Ignored signals also stay ignored across exec; caught ones would be reset anyway.
        posix_spawnattr_setsigdefault(&attributes, &signals);
        short flags = POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF;
        if (options.ownSession)
            flags |= POSIX_SPAWN_SETSID;
        // The mask and the default set take effect only through their flags.
        posix_spawnattr_setflags(&attributes, flags);

        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
        // Comes before the inherited descriptor is put in place: if the output descriptor is
        // itself number 3, it has been copied to 1 and 2 before 3 is overwritten.
        if (options.outputDescriptor != -1) {
            posix_spawn_file_actions_adddup2(&actions, options.outputDescriptor, 1);
            posix_spawn_file_actions_adddup2(&actions, options.outputDescriptor, 2);
        }
        int firstClosed = inheritedDescriptorNumber;
        if (options.inheritedDescriptor != -1) {
            // A descriptor that already has the number loses its close-on-exec flag instead.
            posix_spawn_file_actions_adddup2(&actions, options.inheritedDescriptor, inheritedDescriptorNumber);
            // Closing starts at 4 when 3 is passed on, otherwise at 3.
            firstClosed = inheritedDescriptorNumber + 1;
        }
        // Descriptors that another part of the program opened without close-on-exec stay here too.
        posix_spawn_file_actions_addclosefrom_np(&actions, firstClosed);
    }

    ~SpawnSetup()
    {
        posix_spawn_file_actions_destroy(&actions);
        posix_spawnattr_destroy(&attributes);
    }

    SpawnSetup(const SpawnSetup &) = delete;
    SpawnSetup &operator=(const SpawnSetup &) = delete;

    posix_spawnattr_t attributes;
    posix_spawn_file_actions_t actions;
};

// "/usr/bin/env" gives "env"; a path without a slash comes back whole.
std::string fileNameOf(const std::string &path)
{
    const std::string::size_type slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The inherited environment with `overrides` ("NAME=value") in place of the variables they name.
std::vector<char *> environmentWith(const std::vector<std::string> &overrides)
{
    std::vector<char *> variables;
    for (char **variable = environ; *variable != nullptr; ++variable) {
        const std::string_view inherited(*variable);
        const bool replaced = std::any_of(overrides.begin(), overrides.end(), [inherited](const std::string &own) {
            // The name keeps its "=", so that "PATH=/bin" replaces "PATH=..." but leaves
            // "PATHEXT=..." alone.
            const std::string_view name = std::string_view(own).substr(0, own.find('=') + 1);
            return inherited.starts_with(name);
        });
        if (!replaced)
            variables.push_back(*variable);
    }
    // Only pointers are stored: the strings in `overrides` must stay alive and unchanged while the
    // result is in use.
    for (const std::string &own : overrides)
        variables.push_back(const_cast<char *>(own.c_str()));
    variables.push_back(nullptr);
    return variables;
}

// The result code of a wait status: the exit status, or 128 + N when signal N ended the child.
int resultCodeOfWaitStatus(int status)
{
    // SIGKILL (9) gives 137 and SIGTERM (15) gives 143. A child that exits with status 143 by
    // itself looks the same.
    if (WIFSIGNALED(status))
        return 128 + WTERMSIG(status);
    // waitpid() is called without options that report stopped children, so a child not ended by a
    // signal has exited.
    return WEXITSTATUS(status);
}

} // namespace

SystemResult<pid_t> spawnChildProcess(const std::string &programPath, const std::vector<std::string> &arguments,
                                      const ChildProcessOptions &options)
{
    // Kept in a local variable because the argument vector points into it until the spawn is done.
    const std::string programName = fileNameOf(programPath);
    std::vector<char *> argumentVector;
    // Two more than the arguments: the program name in front and the closing null pointer.
    argumentVector.reserve(arguments.size() + 2);
    argumentVector.push_back(const_cast<char *>(programName.c_str()));
    for (const std::string &argument : arguments)
        argumentVector.push_back(const_cast<char *>(argument.c_str()));
    argumentVector.push_back(nullptr);

    SpawnSetup setup(options);
    pid_t processId = 0;
    // posix_spawn reports a failed exec itself and has already reaped the child then.
    std::vector<char *> environment = environmentWith(options.environment);
    // The path is used as given, without a search through PATH. The error number is the return
    // value, not errno.
    const int error = posix_spawn(&processId, programPath.c_str(), &setup.actions, &setup.attributes,
                                  argumentVector.data(), environment.data());
    if (error != 0)
        return SystemResult<pid_t>::failure(error);
    return SystemResult<pid_t>::success(processId);
}

SystemResult<int> waitForChildProcess(pid_t processId)
{
    int status = 0;
    // A signal handler can interrupt the wait, which is then repeated. Other errors end it, such
    // as ECHILD when the child has already been reaped.
    while (waitpid(processId, &status, 0) < 0) {
        if (errno != EINTR)
            return SystemResult<int>::failure(errno);
    }
    return SystemResult<int>::success(resultCodeOfWaitStatus(status));
}

SystemResult<int> runProgram(const std::string &programPath, const std::vector<std::string> &arguments,
                             const std::vector<std::string> &environment)
{
    const SystemResult<pid_t> started =
        spawnChildProcess(programPath, arguments, ChildProcessOptions{.environment = environment});
    if (!started.succeeded())
        return SystemResult<int>::failure(started.error);
    return waitForChildProcess(started.value);
}
