#pragma once

#include "platform/system/IThread.h"
#include "platform/system/SystemResult.h"
#include "platform/system/UniqueFd.h"

#include <array>
#include <streambuf>
#include <string>

// A catalogue file opened for reading, as a stream buffer for the parser. Opening never blocks,
// also on a pipe that has no writer yet, and each read first waits until there is data or the
// thread is asked to stop, which ends the input as its end does; a failing read ends it too.
class CatalogueFileBuffer : public std::streambuf
{
public:
    explicit CatalogueFileBuffer(const IThread::StopSignal &stop) : stop(stop) {}

    // Fails with the errno value of the failure; a directory fails with EISDIR.
    SystemResult<void> open(const std::string &path);

protected:
    int_type underflow() override;

private:
    const IThread::StopSignal &stop;
    UniqueFd file;
    std::array<char, 64 * 1024> buffer{};
};
