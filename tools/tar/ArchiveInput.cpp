#include "tools/tar/ArchiveInput.h"

#include "platform/system/ErrorText.h"
#include "platform/system/FileIo.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>

namespace {

constexpr std::size_t largeRead = 1 << 20;
constexpr std::size_t firstOffsetRead = 16 * 1024;

bool isRegularFile(int fd)
{
    struct stat status = {};
    return fstat(fd, &status) == 0 && S_ISREG(status.st_mode);
}

// The size of one read of a regular file: many records, about a mebibyte.
std::size_t regularFileReadSize(std::size_t recordSize)
{
    return recordSize >= largeRead ? recordSize : largeRead / recordSize * recordSize;
}

la_ssize_t readError(archive *archive)
{
    const int error = errno;
    archive_set_error(archive, error, "%s", failureText("Read error", error).c_str());
    return -1;
}

} // namespace

RecordInput::RecordInput(int fd, std::size_t recordSize)
    : fd(fd), regularFile(isRegularFile(fd)), readSize(regularFile ? regularFileReadSize(recordSize) : recordSize),
      data(new char[readSize])
{}

la_ssize_t RecordInput::read(archive *archive, const void **buffer)
{
    const ssize_t got = readSome(fd, data.get(), readSize);
    if (got < 0)
        return readError(archive);
    *buffer = data.get();
    return got;
}

la_int64_t RecordInput::skip(archive *, la_int64_t request)
{
    if (!regularFile || request <= 0)
        return 0;
    return lseek(fd, request, SEEK_CUR) < 0 ? 0 : request;
}

OffsetInput::OffsetInput(int fd, std::int64_t offset)
    : fd(fd), offset(offset), readSize(firstOffsetRead), data(new char[largeRead])
{}

la_ssize_t OffsetInput::read(archive *archive, const void **buffer)
{
    const ssize_t got = readSomeAt(fd, data.get(), readSize, offset);
    if (got < 0)
        return readError(archive);
    offset += got;
    readSize = readSize * 4 > largeRead ? largeRead : readSize * 4;
    *buffer = data.get();
    return got;
}

la_int64_t OffsetInput::skip(archive *, la_int64_t request)
{
    if (request <= 0 || request > INT64_MAX - offset)
        return 0;
    offset += request;
    return request;
}
