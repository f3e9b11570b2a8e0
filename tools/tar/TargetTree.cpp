#include "tools/tar/TargetTree.h"

#include "catalogue/NameEscape.h"
#include "platform/system/ErrorText.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>

namespace {

constexpr int directoryFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

// Why an existing component cannot be entered: a symbolic link, or not a directory at all.
std::string notEnterable(int parent, const std::string &component, int openErrno)
{
    struct stat status = {};
    if (fstatat(parent, component.c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(status.st_mode))
        return "Cannot open: '" + escapedName(component) + "' is a symbolic link";
    return failureText("Cannot open", openErrno);
}

} // namespace

TargetTree::TargetTree() : root(::open(".", directoryFlags)) {}

UniqueFd TargetTree::walk(const std::vector<std::string> &components, std::size_t count, bool create,
                          std::string &error)
{
    UniqueFd current(::dup(root.get()));
    if (!current.valid()) {
        error = failureText("Cannot open", errno);
        return {};
    }
    for (std::size_t i = 0; i < count; ++i) {
        const std::string &component = components[i];
        int next = ::openat(current.get(), component.c_str(), directoryFlags);
        if (next < 0 && errno == ENOENT && create) {
            if (::mkdirat(current.get(), component.c_str(), 0777) != 0 && errno != EEXIST) {
                error = failureText("Cannot mkdir", errno);
                return {};
            }
            next = ::openat(current.get(), component.c_str(), directoryFlags);
        }
        if (next < 0) {
            error = errno == ELOOP || errno == ENOTDIR ? notEnterable(current.get(), component, errno)
                                                       : failureText("Cannot open", errno);
            return {};
        }
        current.reset(next);
    }
    return current;
}

int TargetTree::openParent(const std::vector<std::string> &components, bool create, std::string &error)
{
    const std::size_t parentCount = components.size() - 1;
    const bool cached = cachedDirectory.valid() && cachedPath.size() == parentCount &&
                        std::equal(cachedPath.begin(), cachedPath.end(), components.begin());
    if (cached)
        return cachedDirectory.get();
    cachedDirectory.reset();
    cachedPath.clear();
    UniqueFd directory = walk(components, parentCount, create, error);
    if (!directory.valid())
        return -1;
    cachedDirectory = std::move(directory);
    cachedPath.assign(components.begin(), components.begin() + static_cast<std::ptrdiff_t>(parentCount));
    return cachedDirectory.get();
}

UniqueFd TargetTree::openDirectory(const std::vector<std::string> &components, std::string &error)
{
    return walk(components, components.size(), false, error);
}
