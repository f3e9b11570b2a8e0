#pragma once

#include <cstddef>
#include <sys/types.h>

// Reads and writes that resume when a signal interrupts them. Failures leave errno set.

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
