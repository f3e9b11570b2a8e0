#include "platform/system/OutputPipe.h"

#include <cerrno>
#include <fcntl.h>

int OutputPipe::create()
{
    readDescriptor.reset();
    writeDescriptor.reset();
    int ends[2];
    if (pipe2(ends, O_CLOEXEC) < 0)
        return errno;
    readDescriptor.reset(ends[0]);
    writeDescriptor.reset(ends[1]);
    return 0;
}
