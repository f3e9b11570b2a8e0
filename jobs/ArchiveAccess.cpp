/*
 * Judges an archive by its kind first and by opening it last, and hands back the errno value of
 * the first step that fails.
 */
#include "jobs/ArchiveAccess.h"

#include "platform/system/UniqueFd.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

ArchiveAccess probeArchive(const std::string &path)
{
    struct stat status
    {};
    if (path.empty())
        return {.error = ENOENT};
    if (::stat(path.c_str(), &status) != 0)
        return {.error = errno};
    if (S_ISDIR(status.st_mode))
        return {.error = EISDIR};
    // Must come before the open below; regularFile stays false here, as for a device.
    if (S_ISFIFO(status.st_mode) || S_ISSOCK(status.st_mode))
        return {.error = ::access(path.c_str(), R_OK) == 0 ? 0 : errno};
    const UniqueFd opened(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (!opened.valid())
        return {.error = errno};
    return {.error = 0, .regularFile = S_ISREG(status.st_mode)};
}
