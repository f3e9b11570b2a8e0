/*
 * Asks the kernel through waitid; only a failure with ECHILD means no child.
 */
#include "tests/support/ChildProcesses.h"

#include <cerrno>
#include <sys/wait.h>

bool hasChildProcesses()
{
    siginfo_t info{};
    return !(waitid(P_ALL, 0, &info, WEXITED | WNOHANG | WNOWAIT) != 0 && errno == ECHILD);
}
