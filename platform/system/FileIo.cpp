#include "platform/system/FileIo.h"

#include <cerrno>
#include <unistd.h>

namespace {

// Repeats `call` while a signal interrupts it.
template <typename Call>
ssize_t resumingSignals(Call call)
{
    ssize_t result;
    do
        result = call();
    while (result < 0 && errno == EINTR);
    return result;
}

// Writes through `writeSome(data, size, done)` until all is written.
template <typename WriteSome>
bool writeEverything(const void *data, std::size_t size, WriteSome writeSome)
{
    const char *next = static_cast<const char *>(data);
    std::size_t done = 0;
    while (done < size) {
        const ssize_t written = resumingSignals([&] { return writeSome(next + done, size - done, done); });
        if (written < 0)
            return false;
        if (written == 0) {
            errno = EIO;
            return false;
        }
        done += static_cast<std::size_t>(written);
    }
    return true;
}

} // namespace

ssize_t readSome(int fd, void *buffer, std::size_t size)
{
    return resumingSignals([&] { return ::read(fd, buffer, size); });
}

ssize_t readSomeAt(int fd, void *buffer, std::size_t size, off_t offset)
{
    return resumingSignals([&] { return ::pread(fd, buffer, size, offset); });
}

bool readFullyAt(int fd, void *buffer, std::size_t size, off_t offset)
{
    char *next = static_cast<char *>(buffer);
    while (size > 0) {
        const ssize_t got = readSomeAt(fd, next, size, offset);
        if (got <= 0)
            return false;
        next += got;
        size -= static_cast<std::size_t>(got);
        offset += got;
    }
    return true;
}

bool writeAll(int fd, const void *data, std::size_t size)
{
    return writeEverything(data, size,
                           [fd](const char *from, std::size_t count, std::size_t) { return ::write(fd, from, count); });
}

bool writeAllAt(int fd, const void *data, std::size_t size, off_t offset)
{
    return writeEverything(data, size, [fd, offset](const char *from, std::size_t count, std::size_t done) {
        return ::pwrite(fd, from, count, offset + static_cast<off_t>(done));
    });
}
