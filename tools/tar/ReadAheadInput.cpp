#include "tools/tar/ReadAheadInput.h"

#include "platform/system/ErrorText.h"
#include "platform/system/FileIo.h"
#include "tools/tar/core/ReadReport.h"

#include <signal.h>
#include <sys/stat.h>

#include <cerrno>

namespace {

constexpr std::size_t chunkCount = 8;
constexpr std::size_t chunkTarget = 4 << 20;

std::size_t chunkSize(std::size_t recordSize)
{
    return recordSize >= chunkTarget ? recordSize : chunkTarget / recordSize * recordSize;
}

} // namespace

ReadAheadInput::ReadAheadInput(int fd, std::size_t recordSize) : fd(fd), recordSize(recordSize), chunks(chunkCount)
{
    struct stat status = {};
    regularFile = fstat(fd, &status) == 0 && S_ISREG(status.st_mode);
    for (std::size_t i = 0; i < chunks.size(); ++i) {
        chunks[i].bytes.resize(chunkSize(recordSize));
        free.push_back(i);
    }
    // The read-ahead thread takes no signals: a termination signal reaches one of extraction's threads.
    sigset_t all, previous;
    sigfillset(&all);
    pthread_sigmask(SIG_BLOCK, &all, &previous);
    reader = std::thread([this] { readAhead(); });
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
}

ReadAheadInput::~ReadAheadInput()
{
    {
        std::lock_guard guard(lock);
        stopping = true;
    }
    changed.notify_all();
    reader.join();
}

// Fills one chunk with whole reads; false at the end of the archive or on an error.
bool ReadAheadInput::fill(Chunk &chunk)
{
    chunk.filled = 0;
    const std::size_t step = regularFile ? chunk.bytes.size() : recordSize;
    while (chunk.filled + step <= chunk.bytes.size()) {
        const ssize_t got = readSome(fd, chunk.bytes.data() + chunk.filled, step);
        if (got < 0) {
            std::lock_guard guard(lock);
            readErrno = errno;
            return false;
        }
        if (got == 0)
            return false;
        chunk.filled += static_cast<std::size_t>(got);
        position += static_cast<std::uint64_t>(got);
        noteArchiveRead(position);
    }
    return true;
}

void ReadAheadInput::readAhead()
{
    for (;;) {
        std::size_t index;
        {
            std::unique_lock guard(lock);
            changed.wait(guard, [this] { return stopping || !free.empty(); });
            if (stopping)
                return;
            index = free.front();
            free.pop_front();
        }
        const bool more = fill(chunks[index]);
        {
            std::lock_guard guard(lock);
            if (chunks[index].filled > 0)
                ready.push_back(index);
            else
                free.push_back(index);
            finished = !more;
        }
        changed.notify_all();
        if (!more)
            return;
    }
}

la_ssize_t ReadAheadInput::read(archive *archive, const void **buffer)
{
    std::unique_lock guard(lock);
    if (handedOut >= 0) {
        free.push_back(static_cast<std::size_t>(handedOut));
        handedOut = -1;
        changed.notify_all();
    }
    changed.wait(guard, [this] { return !ready.empty() || finished; });
    if (ready.empty()) {
        if (readErrno != 0) {
            archive_set_error(archive, readErrno, "%s", failureText("Read error", readErrno).c_str());
            return -1;
        }
        return 0;
    }
    const std::size_t index = ready.front();
    ready.pop_front();
    handedOut = static_cast<std::ptrdiff_t>(index);
    *buffer = chunks[index].bytes.data();
    return static_cast<la_ssize_t>(chunks[index].filled);
}
