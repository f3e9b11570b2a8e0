/*
 * Works out the path that an archive's catalogue is written to. catalogueDestinationFor joins the
 * name from catalogueNameFor to the archive's own folder or, failing that, to the cache folder,
 * which makeFolders creates. An empty string is passed up when no place is found.
 */
#include "browser/CatalogueDestination.h"

#include <cerrno>
#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::string_view withoutExtension(std::string_view name)
{
    const std::size_t dot = name.rfind('.');
    // A dot in front is part of the name, so ".tar" stays whole instead of becoming empty.
    return dot == std::string_view::npos || dot == 0 ? name : name.substr(0, dot);
}

bool isAbsolute(const char *path)
{
    return path != nullptr && path[0] == '/';
}

bool makeFolders(const std::string &path)
{
    // Starts at 1 to skip the root's slash: "/a/b" makes "/a", then "/a/b". On the last round
    // slash is npos and substr takes the whole path.
    for (std::size_t slash = path.find('/', 1);; slash = path.find('/', slash + 1)) {
        const std::string part = path.substr(0, slash);
        if (::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST)
            return false;
        if (slash == std::string::npos)
            return true;
    }
}

} // namespace

std::string catalogueNameFor(std::string_view archivePath)
{
    // Without a slash, npos + 1 wraps to 0 and the whole path is the name.
    std::string_view name = archivePath.substr(archivePath.rfind('/') + 1);
    std::string_view stem = withoutExtension(name);
    if (stem.size() != name.size() && stem.ends_with(".tar"))
        stem = withoutExtension(stem);
    return std::string(stem) + ".dir";
}

std::string catalogueCacheFolder(const char *cacheHome, const char *home)
{
    if (isAbsolute(cacheHome))
        return std::string(cacheHome) + "/kobrant";
    if (isAbsolute(home))
        return std::string(home) + "/.cache/kobrant";
    return {};
}

std::string catalogueDestinationFor(const std::string &archivePath)
{
    const std::string name = catalogueNameFor(archivePath);
    const std::size_t slash = archivePath.rfind('/');
    // Keeps the slash at its end, so the folder of "/home.tar" is "/" and not empty.
    const std::string folder = slash == std::string::npos ? std::string(".") : archivePath.substr(0, slash + 1);
    struct stat status
    {};
    // A tape device is no regular file, so its catalogue goes to the cache and not into /dev.
    if (::stat(archivePath.c_str(), &status) == 0 && S_ISREG(status.st_mode) && ::access(folder.c_str(), W_OK) == 0)
        return (slash == std::string::npos ? std::string() : folder) + name;
    const std::string cache = catalogueCacheFolder(std::getenv("XDG_CACHE_HOME"), std::getenv("HOME"));
    if (cache.empty() || !makeFolders(cache))
        return {};
    return cache + "/" + name;
}
