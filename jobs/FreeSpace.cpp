#include "jobs/FreeSpace.h"

#include "browser/EntryText.h"

#include <limits>
#include <sys/statvfs.h>

std::optional<std::uint64_t> freeSpaceAt(const std::string &directory)
{
    struct statvfs status
    {};
    if (::statvfs(directory.c_str(), &status) != 0)
        return std::nullopt;
    const std::uint64_t blocks = status.f_bavail;
    const std::uint64_t blockSize = status.f_frsize;
    // A file system that reports more than a count can hold has room enough for anything.
    if (blockSize != 0 && blocks > std::numeric_limits<std::uint64_t>::max() / blockSize)
        return std::numeric_limits<std::uint64_t>::max();
    return blocks * blockSize;
}

QString lowSpaceQuestion(std::uint64_t needed, const std::string &directory, std::uint64_t free)
{
    return QStringLiteral("The marked files need %1, but %2 has only %3 free. Extract anyway?")
        .arg(readableSize(needed), QString::fromLocal8Bit(directory), readableSize(free));
}
