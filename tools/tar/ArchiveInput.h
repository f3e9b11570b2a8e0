#pragma once

#include <archive.h>

#include <cstdint>
#include <memory>

// Where libarchive takes the archive's bytes from. Each read hands over a buffer that stays valid
// until the next read.
class ArchiveInput
{
public:
    virtual ~ArchiveInput() = default;

    // Bytes read into *buffer; 0 at the end; -1 after setting the archive's error.
    virtual la_ssize_t read(archive *archive, const void **buffer) = 0;
    // Bytes skipped without reading them, at most `request`; 0 when the input cannot skip.
    // libarchive reads whatever was not skipped.
    virtual la_int64_t skip(archive *archive, la_int64_t request) = 0;
};

// Reads a device (a tape) or a pipe from its current position, one record of recordSize bytes per
// read, as a tape needs.
class RecordInput : public ArchiveInput
{
public:
    RecordInput(int fd, std::size_t recordSize);

    la_ssize_t read(archive *archive, const void **buffer) override;
    la_int64_t skip(archive *, la_int64_t) override { return 0; }

private:
    int fd;
    std::size_t recordSize;
    std::unique_ptr<char[]> data;
    std::uint64_t position = 0; // bytes read so far
};

// Reads a regular archive file from a given byte offset on. What follows a skip is usually just the
// next header, so reads start small after each skip (and at the start) and grow while the data is
// read on. A skip only moves the offset, and never past the file's end: libarchive then reads on,
// finds nothing, and reports the archive as truncated, as it does when reading a cut archive from
// a pipe.
class OffsetInput : public ArchiveInput
{
public:
    OffsetInput(int fd, std::int64_t offset);

    la_ssize_t read(archive *archive, const void **buffer) override;
    la_int64_t skip(archive *archive, la_int64_t request) override;

private:
    // Bytes from the offset to the file's end; looks at the file again only when fewer than `wanted`
    // were known to be there, since a file being read may still grow.
    std::int64_t bytesLeft(std::int64_t wanted);

    int fd;
    std::int64_t offset;
    std::int64_t knownSize = 0; // the file's size when last looked at
    std::size_t readSize;
    std::unique_ptr<char[]> data;
};
