/*
 * Picks a temporary directory, makes a private folder in it and clears that folder away again.
 * chooseTemporaryDirectory tests candidates with isSafeDirectory, which leaves the verdict on mode
 * and owner to temporaryDirectoryIsSafe. The constructor sets the descriptor and the path only
 * after its last check, so a valid descriptor marks a finished folder, and the destructor does
 * nothing without one. The contents are removed through descriptors; the path serves again only to
 * remove the folder itself.
 */
#include "platform/system/PrivateFolder.h"

#include <cerrno>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr int folderFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

bool isSafeDirectory(const char *path)
{
    struct stat status
    {};
    return path != nullptr && path[0] == '/' && ::stat(path, &status) == 0 && S_ISDIR(status.st_mode) &&
           temporaryDirectoryIsSafe(status.st_mode, status.st_uid, ::geteuid());
}

// Removes everything in the open folder `directory`, never following a link.
void removeContents(int directory)
{
    // closedir also closes the descriptor that the listing was opened on, so it gets a duplicate
    // and `directory` stays open for the unlinkat calls.
    const int listing = ::dup(directory);
    DIR *entries = listing < 0 ? nullptr : ::fdopendir(listing);
    if (entries == nullptr) {
        if (listing >= 0)
            ::close(listing);
        return;
    }
    // The names are gathered first, because what readdir gives is not settled for entries that
    // change during the listing.
    std::vector<std::string> names;
    while (const dirent *entry = ::readdir(entries)) {
        const std::string name = entry->d_name;
        if (name != "." && name != "..")
            names.push_back(name);
    }
    ::closedir(entries);
    for (const std::string &name : names) {
        // Linux answers EISDIR for a directory and POSIX names EPERM; only these lead on to the
        // descent, and after any other failure the entry is left.
        if (::unlinkat(directory, name.c_str(), 0) == 0 || (errno != EISDIR && errno != EPERM))
            continue;
        const UniqueFd inner(::openat(directory, name.c_str(), folderFlags));
        if (inner.valid())
            removeContents(inner.get());
        ::unlinkat(directory, name.c_str(), AT_REMOVEDIR);
    }
}

bool sameFile(const struct stat &a, const struct stat &b)
{
    // An inode number is unique only within its device.
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

} // namespace

bool temporaryDirectoryIsSafe(mode_t mode, uid_t owner, uid_t self)
{
    if (owner != self && owner != 0)
        return false;
    // For a directory of root, 0755 passes as others cannot write, 01777 passes by its sticky bit,
    // and 0775 fails because the group may write.
    const bool othersMayWrite = (mode & (S_IWGRP | S_IWOTH)) != 0;
    return !othersMayWrite || (mode & S_ISVTX) != 0;
}

TemporaryDirectory chooseTemporaryDirectory()
{
    TemporaryDirectory chosen;
    const char *fromEnvironment = std::getenv("TMPDIR");
    if (fromEnvironment != nullptr && fromEnvironment[0] == '/') {
        if (isSafeDirectory(fromEnvironment)) {
            chosen.path = fromEnvironment;
            return chosen;
        }
        struct stat status
        {};
        // A TMPDIR that is missing is left for mkdtemp to report, as ever.
        if (::stat(fromEnvironment, &status) != 0) {
            chosen.path = fromEnvironment;
            return chosen;
        }
        chosen.refused = fromEnvironment;
    }
    const char *runtime = std::getenv("XDG_RUNTIME_DIR");
    chosen.path = isSafeDirectory(runtime) ? runtime : "/tmp";
    return chosen;
}

PrivateFolder::PrivateFolder(const std::string &prefix)
{
    TemporaryDirectory temporary = chooseTemporaryDirectory();
    refused = std::move(temporary.refused);
    pattern = std::move(temporary.path);
    // back() needs a text that is not empty, which holds here: every path that can be chosen
    // starts with "/".
    if (pattern.back() != '/')
        pattern += '/';
    pattern += prefix + "-XXXXXX";
    // mkdtemp writes the final name over the X's, so it works on a zero-terminated copy and
    // `pattern` keeps the form that was tried.
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    if (::mkdtemp(name.data()) == nullptr) {
        error = errno;
        return;
    }
    UniqueFd opened(::open(name.data(), folderFlags));
    if (!opened.valid()) {
        error = errno;
        return;
    }
    struct stat status
    {};
    if (::fstat(opened.get(), &status) != 0) {
        error = errno;
        return;
    }
    // A umask that takes away the owner's own bits leaves the folder closed to everyone.
    if (S_ISDIR(status.st_mode) && status.st_uid == ::geteuid() && (status.st_mode & 07077) == 0 &&
        ::fchmod(opened.get(), 0700) == 0)
        status.st_mode = (status.st_mode & ~07777) | 0700;
    // What stands at the name now may have been put there by someone else: it is left alone.
    if (!S_ISDIR(status.st_mode) || status.st_uid != ::geteuid() || (status.st_mode & 07777) != 0700) {
        error = EPERM;
        return;
    }
    folder = std::move(opened);
    path = name.data();
}

PrivateFolder::~PrivateFolder()
{
    if (!folder.valid())
        return;
    // The contents go first, since rmdir removes only an empty folder.
    removeContents(folder.get());
    // The name goes only while it still names this folder, not whatever was put in its place.
    struct stat held
    {};
    struct stat named
    {};
    if (::fstat(folder.get(), &held) == 0 && ::lstat(path.c_str(), &named) == 0 && sameFile(held, named))
        ::rmdir(path.c_str());
}
