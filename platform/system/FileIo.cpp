/*
 * Wraps POSIX reading, writing, opening and whole-file replacement so that callers need not handle
 * interrupted calls or short writes. The reads and writes here go through resumingSignals, and
 * both write functions share the loop in writeEverything, differing only in the call they hand it.
 * readRegularFile builds on openRegularFile and readSome and passes their errno value on in its
 * result. replaceFile hands its caller a descriptor of a new file, and moves that file over the
 * old name only after the write, the sync and the close have succeeded.
 */
#include "platform/system/FileIo.h"

#include "platform/system/UniqueFd.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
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
        // `done` goes along because a positioned write has to move its own offset: for 100 bytes
        // at offset 1000 and a first write of 60, the next call writes 40 bytes at 1060.
        const ssize_t written = resumingSignals([&] { return writeSome(next + done, size - done, done); });
        if (written < 0)
            return false;
        // Without this a descriptor that takes nothing would keep the loop going forever, and a
        // write that returns 0 leaves no errno to report.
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

SystemResult<UniqueFd> openRegularFile(const std::string &path)
{
    // O_NONBLOCK lets the open of a FIFO return at once, and O_NOCTTY keeps a terminal from
    // becoming the controlling one. The type is checked on the open descriptor, so the file
    // checked is the file read.
    UniqueFd file(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
    if (!file.valid())
        return SystemResult<UniqueFd>::failure(errno);
    struct stat status = {};
    if (::fstat(file.get(), &status) != 0)
        return SystemResult<UniqueFd>::failure(errno);
    if (!S_ISREG(status.st_mode))
        return SystemResult<UniqueFd>::failure(S_ISDIR(status.st_mode) ? EISDIR : EINVAL);
    return SystemResult<UniqueFd>::success(std::move(file));
}

SystemResult<std::string> readRegularFile(const std::string &path, std::size_t limit)
{
    const SystemResult<UniqueFd> opened = openRegularFile(path);
    if (!opened.succeeded())
        return SystemResult<std::string>::failure(opened.error);
    const UniqueFd &file = opened.value;
    std::string read;
    // Grows by at most 64 KiB a round and is trimmed to what arrived, so a large `limit` costs a
    // short file no memory. A file of 100000 bytes under a far higher limit typically takes rounds
    // of 65536 and 34464 bytes, then one of 0 that ends the loop.
    while (read.size() < limit) {
        const std::size_t chunk = std::min<std::size_t>(limit - read.size(), 64 * 1024);
        const std::size_t done = read.size();
        read.resize(done + chunk);
        const ssize_t got = readSome(file.get(), read.data() + done, chunk);
        if (got < 0)
            return SystemResult<std::string>::failure(errno);
        read.resize(done + static_cast<std::size_t>(got));
        if (got == 0)
            break;
    }
    return SystemResult<std::string>::success(std::move(read));
}

FileReplaceResult replaceFile(const std::string &path, const std::function<bool(int descriptor)> &write)
{
    struct stat old = {};
    const bool exists = stat(path.c_str(), &old) == 0;
    if (exists && !S_ISREG(old.st_mode))
        return {FileReplace::notOpened, EINVAL};
    // rename asks for write permission on the folder, not on the file, so without this check a
    // read-only file would be replaced.
    if (exists && access(path.c_str(), W_OK) != 0)
        return {FileReplace::notOpened, errno};
    // Beside the old file, because rename cannot cross file systems.
    const std::string temporaryPath = path + ".saving." + std::to_string(getpid());
    const int descriptor = open(temporaryPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (descriptor < 0)
        return {FileReplace::notOpened, errno};
    // The umask cuts the mode given to open, so the old mode is set on its own.
    if (exists)
        fchmod(descriptor, old.st_mode & 07777);
    // Cleared so that a `write` that returns false without a failed call does not report a stale
    // value.
    errno = 0;
    bool written = write(descriptor) && fsync(descriptor) == 0;
    int error = written ? 0 : errno;
    // The descriptor is closed in every case, but a failure here counts only when nothing failed
    // before, so the first error is the one reported.
    if (close(descriptor) != 0 && written) {
        written = false;
        error = errno;
    }
    if (written && rename(temporaryPath.c_str(), path.c_str()) != 0) {
        written = false;
        error = errno;
    }
    if (!written) {
        unlink(temporaryPath.c_str());
        return {FileReplace::writeFailed, error};
    }
    return {};
}
