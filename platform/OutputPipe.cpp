/*
 * Owns the two ends of a pipe, which can be closed separately, and closes whatever is left on
 * destruction or before a new pipe is made.
 */
#include "platform/OutputPipe.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace {

void closeDescriptor(int &descriptor)
{
    if (descriptor >= 0)
        close(descriptor);
    // Marks the end as closed: a second close could hit another file that has since been given the
    // same number.
    descriptor = -1;
}

} // namespace

OutputPipe::~OutputPipe()
{
    closeReadEnd();
    closeWriteEnd();
}

int OutputPipe::create()
{
    closeReadEnd();
    closeWriteEnd();
    int ends[2];
    if (pipe2(ends, O_CLOEXEC) < 0)
        return errno;
    readDescriptor = ends[0];
    writeDescriptor = ends[1];
    return 0;
}

void OutputPipe::closeReadEnd()
{
    closeDescriptor(readDescriptor);
}

void OutputPipe::closeWriteEnd()
{
    closeDescriptor(writeDescriptor);
}
