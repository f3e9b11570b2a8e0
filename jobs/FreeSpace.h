#pragma once

#include <QString>

#include <cstdint>
#include <optional>
#include <string>

class ICnrCtl;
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

// What an extraction takes of a file system: its files' bytes, each file rounded up to whole
// blocks, and the entries it makes (files, directories and links).
struct SpaceNeed
{
    std::uint64_t bytes = 0;
    std::uint64_t entries = 0;

    bool operator==(const SpaceNeed &) const = default;
};

// The room a file of `size` bytes takes in blocks of `blockSize` (none for an empty file); its
// size itself where the block size is not known.
std::uint64_t sizeInBlocks(std::uint64_t size, std::uint64_t blockSize);

// What the marks of the browser's records take on a file system of `blockSize`, walked as the list
// file walks them: a marked file itself, a marked directory itself and everything below it in the
// catalogue. A size the catalogue does not know counts 0.
SpaceNeed markedSpaceNeed(const ICnrCtl &container, std::uint64_t blockSize);

// The question before an extraction that needs more than `room` has, or nothing when it fits:
// "The marked files need 1.2 GB, but /srv/restore has only 300.0 MB free. Extract anyway?", and
// as much for the entries when there are fewer free than the marks make.
std::optional<QString> lowSpaceQuestion(const SpaceNeed &need, const std::string &directory,
                                        const FileSystemRoom &room);
