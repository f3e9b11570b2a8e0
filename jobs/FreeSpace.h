#pragma once

#include <QString>

#include <cstdint>
#include <optional>
#include <string>

struct statvfs;

// What the file system of a folder has left for an ordinary user.
struct FileSystemRoom
{
    // The unit in which the file system gives files their room (f_frsize, or f_bsize where that
    // is 0), and how many of those are free (f_bavail).
    std::uint64_t blockSize = 0;
    std::uint64_t freeBlocks = 0;
    // How many more files, folders and links can be made (f_favail); none where the file system
    // makes room for them as it goes and reports no count (f_files 0, as btrfs does).
    std::optional<std::uint64_t> freeEntries;

    bool operator==(const FileSystemRoom &) const = default;
};

// What statvfs reported, as room.
FileSystemRoom fileSystemRoom(const struct statvfs &status);

// The room on the file system of `directory`, or nothing when the system cannot tell.
std::optional<FileSystemRoom> fileSystemRoomAt(const std::string &directory);

// The free bytes of `room`; the largest count where it reports more than a count can hold.
std::uint64_t freeBytes(const FileSystemRoom &room);

// The room a file of `size` bytes takes in blocks of `blockSize` (none for an empty file); its
// size itself where the block size is not known.
std::uint64_t sizeInBlocks(std::uint64_t size, std::uint64_t blockSize);

// What an extraction takes of a file system: its files' bytes, each file rounded up to whole
// blocks, and the entries it makes (files, directories and links). The totals stop at the largest
// count rather than wrap round: a need that large fits nowhere anyway.
struct SpaceNeed
{
    std::uint64_t bytes = 0;
    std::uint64_t entries = 0;

    // A file of `size` bytes (unknownSize, a size the catalogue does not know, takes nothing) on a
    // file system of `blockSize`, as sizeInBlocks rounds it.
    void addFile(std::uint64_t size, std::uint64_t blockSize);
    // A directory: an entry that takes no bytes of its own.
    void addDirectory();

    bool operator==(const SpaceNeed &) const = default;
};

// The question before an extraction that needs more than `room` has, or nothing when it fits:
// "The marked files need 1.2 GB, but /srv/restore has only 300.0 MB free. Extract anyway?", and
// as much for the entries when there are fewer free than the marks make.
std::optional<QString> lowSpaceQuestion(const SpaceNeed &need, const std::string &directory,
                                        const FileSystemRoom &room);
