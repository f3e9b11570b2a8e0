/*
 * Makes the pipe afresh; the old ends are closed first, so a failed create() leaves both ends
 * closed.
 */
#include "platform/system/OutputPipe.h"

#include <cerrno>
#include <fcntl.h>

SystemResult<void> OutputPipe::create()
{
    readDescriptor.reset();
    writeDescriptor.reset();
    int ends[2];
    if (pipe2(ends, O_CLOEXEC) < 0)
        return SystemResult<void>::failure(errno);
    readDescriptor.reset(ends[0]);
    writeDescriptor.reset(ends[1]);
    return SystemResult<void>::success();
}
