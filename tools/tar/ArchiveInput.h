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
    // Bytes skipped without reading them; 0 when the input cannot skip.
    virtual la_int64_t skip(archive *archive, la_int64_t request) = 0;
};

// Reads an archive file or device from its current position. A device (a tape) gets one record of
// recordSize bytes per read, as a tape needs; a regular file gets many records per read and skips
// what is not needed by seeking.
class RecordInput : public ArchiveInput
{
public:
    RecordInput(int fd, std::size_t recordSize);

    la_ssize_t read(archive *archive, const void **buffer) override;
    la_int64_t skip(archive *archive, la_int64_t request) override;

private:
    int fd;
    bool regularFile;
    std::size_t readSize;
    std::unique_ptr<char[]> data;
};

// Reads an archive file from a given byte offset on, with reads that start small (a seek usually
// wants one member) and grow.
class OffsetInput : public ArchiveInput
{
public:
    OffsetInput(int fd, std::int64_t offset);

    la_ssize_t read(archive *archive, const void **buffer) override;
    la_int64_t skip(archive *archive, la_int64_t request) override;

private:
    int fd;
    std::int64_t offset;
    std::size_t readSize;
    std::unique_ptr<char[]> data;
};
