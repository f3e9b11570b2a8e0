/*
 * Works out whether an extraction fits into a file system. SpaceNeed gathers the need file by
 * file, fileSystemRoom reads what is left, and lowSpaceQuestion compares the two and words the
 * question. Sums and products are checked before they are formed, so an overflow ends at
 * largestCount and cannot pass for a small number.
 */
#include "jobs/FreeSpace.h"

#include "browser/EntryText.h"
#include "catalogue/Catalogue.h"
#include "platform/IResourceLibrary.h"

#include <limits>

#include <sys/statvfs.h>

namespace {

constexpr int lowSpaceString = 463;
constexpr int fewEntriesString = 464;
constexpr int lowSpaceAndFewEntriesString = 465;

constexpr std::uint64_t largestCount = std::numeric_limits<std::uint64_t>::max();

// Adds without wrapping round.
void add(std::uint64_t &total, std::uint64_t more)
{
    // Compares with the distance to the limit, because total + more could already have wrapped.
    total = more > largestCount - total ? largestCount : total + more;
}

} // namespace

FileSystemRoom fileSystemRoom(const struct statvfs &status)
{
    FileSystemRoom room;
    room.blockSize = status.f_frsize != 0 ? status.f_frsize : status.f_bsize;
    room.freeBlocks = status.f_bavail;
    // Without a total of entries, a free count of 0 would read as full, so freeEntries stays
    // empty.
    if (status.f_files != 0)
        room.freeEntries = status.f_favail;
    return room;
}

std::optional<FileSystemRoom> fileSystemRoomAt(const std::string &directory)
{
    struct statvfs status
    {};
    if (::statvfs(directory.c_str(), &status) != 0)
        return std::nullopt;
    return fileSystemRoom(status);
}

std::uint64_t freeBytes(const FileSystemRoom &room)
{
    // A file system that reports more than a count can hold has room enough for anything.
    if (room.blockSize != 0 && room.freeBlocks > largestCount / room.blockSize)
        return largestCount;
    return room.freeBlocks * room.blockSize;
}

std::uint64_t sizeInBlocks(std::uint64_t size, std::uint64_t blockSize)
{
    if (blockSize == 0)
        return size;
    // Rounds up by the remainder, as adding blockSize - 1 first could wrap: 5000 bytes in blocks
    // of 4096 take 2 blocks, 8192 bytes.
    const std::uint64_t blocks = size / blockSize + (size % blockSize != 0 ? 1 : 0);
    return blocks > largestCount / blockSize ? largestCount : blocks * blockSize;
}

void SpaceNeed::addFile(std::uint64_t size, std::uint64_t blockSize)
{
    // A file of unknown size still counts as an entry.
    add(entries, 1);
    if (size != unknownSize)
        add(bytes, sizeInBlocks(size, blockSize));
}

void SpaceNeed::addDirectory()
{
    add(entries, 1);
}

std::optional<QString> lowSpaceQuestion(const SpaceNeed &need, const std::string &directory, const FileSystemRoom &room)
{
    const std::uint64_t free = freeBytes(room);
    // A need that equals the free room exactly still fits.
    const bool bytesShort = need.bytes > free;
    const bool entriesShort = room.freeEntries && need.entries > *room.freeEntries;
    const QString folder = QString::fromLocal8Bit(directory);
    // Both shortages are tested first, so that the user gets one question and not just half the
    // reason. The texts go into a single arg call, which leaves a "%1" in the folder's name alone.
    if (bytesShort && entriesShort)
        return IResourceLibrary::loadString(lowSpaceAndFewEntriesString)
            .arg(readableSize(need.bytes), withThousandsSeparators(need.entries), folder, readableSize(free),
                 withThousandsSeparators(*room.freeEntries));
    if (bytesShort)
        return IResourceLibrary::loadString(lowSpaceString).arg(readableSize(need.bytes), folder, readableSize(free));
    if (entriesShort)
        return IResourceLibrary::loadString(fewEntriesString)
            .arg(withThousandsSeparators(need.entries), folder, withThousandsSeparators(*room.freeEntries));
    return std::nullopt;
}
