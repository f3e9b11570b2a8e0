/*
 * Feeds a stream from a file descriptor, one buffer at a time. open checks the file and keeps it;
 * underflow refills the buffer when the stream has used it up. A reader sees a stop, an error and
 * the real end alike, as eof.
 */
#include "browser/CatalogueFileBuffer.h"

#include "platform/system/FileIo.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>

SystemResult<void> CatalogueFileBuffer::open(const std::string &path)
{
    UniqueFd opened(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    if (!opened.valid())
        return SystemResult<void>::failure(errno);
    struct stat status
    {};
    if (::fstat(opened.get(), &status) != 0)
        return SystemResult<void>::failure(errno);
    if (S_ISDIR(status.st_mode))
        return SystemResult<void>::failure(EISDIR);
    // Taken over only once the checks have passed, so an open that fails leaves `file` as it was.
    file = std::move(opened);
    return SystemResult<void>::success();
}

CatalogueFileBuffer::int_type CatalogueFileBuffer::underflow()
{
    if (!file.valid())
        return traits_type::eof();
    while (true) {
        if (stop.waitUntilReadable(file.get()) == IThread::StopSignal::Wake::stopped)
            return traits_type::eof();
        const ssize_t got = readSome(file.get(), buffer.data(), buffer.size());
        if (got > 0) {
            setg(buffer.data(), buffer.data(), buffer.data() + got);
            // to_int_type keeps a byte such as 0xFF from being taken for eof where char is signed.
            return traits_type::to_int_type(buffer[0]);
        }
        // A pipe whose writer has not written yet has nothing to give; anything else ends the input.
        if (got == 0 || errno != EAGAIN)
            return traits_type::eof();
    }
}
