#pragma once

#include "platform/system/SystemResult.h"
#include "platform/system/UniqueFd.h"

// The unnamed pipe that carries a child's standard output and standard error to its reader.
// Both ends are closed on exec: a child gets the write end only as its standard handles.
class OutputPipe
{
public:
    // Opens a new pipe in place of the old one.
    SystemResult<void> create();

    // -1 when that end is closed.
    int readEnd() const { return readDescriptor.get(); }
    int writeEnd() const { return writeDescriptor.get(); }
    void closeWriteEnd() { writeDescriptor.reset(); }

private:
    UniqueFd readDescriptor;
    UniqueFd writeDescriptor;
};
