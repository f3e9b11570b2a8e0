#pragma once

#include "platform/system/SystemResult.h"
#include "platform/system/UniqueFd.h"

#include <cstddef>
#include <functional>
#include <string>
#include <sys/types.h>

// Reads and writes that resume when a signal interrupts them. They keep the form of the calls they
// wrap: failures leave errno set.

// Reads what is there, up to `size` bytes: the count, 0 at the end, or -1 on failure.
ssize_t readSome(int fd, void *buffer, std::size_t size);
// The same at `offset`, without moving the file position.
ssize_t readSomeAt(int fd, void *buffer, std::size_t size, off_t offset);
// Reads exactly `size` bytes at `offset`; false when the file ends sooner (errno untouched) or a
// read fails.
bool readFullyAt(int fd, void *buffer, std::size_t size, off_t offset);

// Writes all `size` bytes, however many writes that takes; false on failure (EIO when the
// descriptor takes nothing).
bool writeAll(int fd, const void *data, std::size_t size);
// The same at `offset`, without moving the file position.
bool writeAllAt(int fd, const void *data, std::size_t size, off_t offset);

// Opens `path` for reading without waiting, also when it names a FIFO without a writer or a device,
// and keeps it only when it is a regular file: the descriptor (close-on-exec), or the failure
// (EISDIR for a directory, EINVAL for any other file that is not a regular one). Every file that
// the program reads by name from outside, its settings and libraries, is opened this way, so that
// none of them can hold start-up.
SystemResult<UniqueFd> openRegularFile(const std::string &path);
// The first `limit` bytes (fewer when it is shorter) of the regular file `path`, opened as
// openRegularFile opens it.
SystemResult<std::string> readRegularFile(const std::string &path, std::size_t limit);

// What became of a replaceFile.
enum class FileReplace { replaced, notOpened, writeFailed };
struct FileReplaceResult
{
    FileReplace outcome = FileReplace::replaced;
    // The errno value of the failure; 0 when replaced, or when `write` failed without one.
    int error = 0;
};
// Replaces the file `path`, or makes it, with what `write` writes into a new file beside it, once
// that is complete on disk, so that a full disk or a crash leaves the old file whole. The new
// file's name holds the process id, so that two programs writing at once do not write into each
// other's file; it takes the old file's mode. An old file that is not a regular one, or that
// cannot be written, is left alone (notOpened), as when the new one cannot be made.
FileReplaceResult replaceFile(const std::string &path, const std::function<bool(int descriptor)> &write);
