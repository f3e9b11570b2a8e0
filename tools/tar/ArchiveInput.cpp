#include "tools/tar/ArchiveInput.h"

#include "platform/system/ErrorText.h"
#include "platform/system/FileIo.h"
#include "tools/tar/core/ReadReport.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>

namespace {

// Reads of a regular file start at one page and grow fourfold up to 64 KiB, for long data. Larger
// reads make extraction slower: the buffer no longer stays in the processor's cache between the read
// that fills it and the write that empties it into the extracted file.
constexpr std::size_t firstOffsetRead = 4096;
constexpr std::size_t largestOffsetRead = 64 << 10;

la_ssize_t readError(archive *archive)
{
    const int error = errno;
    archive_set_error(archive, error, "%s", failureText("Read error", error).c_str());
    return -1;
}

} // namespace

RecordInput::RecordInput(int fd, std::size_t recordSize) : fd(fd), recordSize(recordSize), data(new char[recordSize]) {}

la_ssize_t RecordInput::read(archive *archive, const void **buffer)
{
    const ssize_t got = readSome(fd, data.get(), recordSize);
    if (got < 0)
        return readError(archive);
    position += static_cast<std::uint64_t>(got);
    noteArchiveRead(position);
    *buffer = data.get();
    return got;
}

OffsetInput::OffsetInput(int fd, std::int64_t offset)
    : fd(fd), offset(offset), readSize(firstOffsetRead), data(new char[largestOffsetRead])
{}

la_ssize_t OffsetInput::read(archive *archive, const void **buffer)
{
    const ssize_t got = readSomeAt(fd, data.get(), readSize, offset);
    if (got < 0)
        return readError(archive);
    offset += got;
    noteArchiveRead(static_cast<std::uint64_t>(offset));
    readSize = std::min(readSize * 4, largestOffsetRead);
    *buffer = data.get();
    return got;
}

la_int64_t OffsetInput::skip(archive *, la_int64_t request)
{
    const std::int64_t skipped = std::min<std::int64_t>(request, bytesLeft(request));
    if (skipped <= 0)
        return 0;
    offset += skipped;
    noteArchiveRead(static_cast<std::uint64_t>(offset));
    readSize = firstOffsetRead;
    return skipped;
}

std::int64_t OffsetInput::bytesLeft(std::int64_t wanted)
{
    if (knownSize - offset < wanted) {
        struct stat status = {};
        if (fstat(fd, &status) == 0)
            knownSize = status.st_size;
    }
    return std::max<std::int64_t>(knownSize - offset, 0);
}
