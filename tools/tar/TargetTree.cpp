/*
 * Walks member paths down from the current directory with openat and keeps the parents'
 * descriptors for the next path. openParent drops the kept directories that the new path does not
 * share, then opens those it lacks; a parent below the kept depth goes into a single separate
 * slot. parentShapesNewEntries and parentSerial speak of the directory that openParent found last,
 * so they have to follow it. openDirectoryAside starts from the same kept directories but changes
 * none of them.
 */
#include "tools/tar/TargetTree.h"

#include "catalogue/NameEscape.h"
#include "platform/system/ErrorText.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>

#include <algorithm>
#include <cerrno>

namespace {

// O_NOFOLLOW covers only the last part of a path, so a component must not itself contain a slash.
constexpr int directoryFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

// Directories kept open at most, from the top: deeper paths are walked on from the deepest kept
// one, so that a hostile archive of very deep paths cannot use up the descriptors.
constexpr std::size_t keptDepthLimit = 64;

// Why an existing component cannot be entered: a symbolic link, or not a directory at all.
TreeFailure notEnterable(int parent, const std::string &component, int openErrno, std::string_view verb)
{
    struct stat status = {};
    if (fstatat(parent, component.c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(status.st_mode))
        return {openErrno, std::string(verb) + ": '" + escapedName(component) + "' is a symbolic link"};
    return {openErrno, failureText(verb, openErrno)};
}

} // namespace

TargetTree::TargetTree()
{
    root.fd.reset(::open(".", directoryFlags));
    rootError = errno;
    root.serial = ++serials;
}

UniqueFd TargetTree::enter(int parent, const std::vector<std::string> &components, std::size_t index, bool create,
                           std::string_view verb, TreeFailure &failure)
{
    const std::string &component = components[index];
    UniqueFd next(::openat(parent, component.c_str(), directoryFlags));
    if (!next.valid() && errno == ENOENT && create) {
        // EEXIST means that something took the name after the first try; the second openat decides
        // whether it can be entered.
        if (::mkdirat(parent, component.c_str(), 0777) != 0 && errno != EEXIST) {
            failure = {errno, failureText("Cannot mkdir", errno)};
            return {};
        }
        next.reset(::openat(parent, component.c_str(), directoryFlags));
    }
    if (!next.valid()) {
        // Saved first, because the fstatat in notEnterable may overwrite errno. With these flags a
        // symbolic link can give ELOOP or ENOTDIR.
        const int error = errno;
        failure = error == ELOOP || error == ENOTDIR ? notEnterable(parent, component, error, verb)
                                                     : TreeFailure{error, failureText(verb, error)};
    }
    return next;
}

std::size_t TargetTree::sharedDepth(const std::vector<std::string> &components, std::size_t limit) const
{
    // With a, b, c kept and the path a, b, x, the depth is 2.
    std::size_t depth = 0;
    while (depth < limit && depth < keptPath.size() && keptPath[depth].name == components[depth])
        ++depth;
    return depth;
}

TargetTree::Directory &TargetTree::kept(std::size_t depth)
{
    return depth == 0 ? root : keptPath[depth - 1].directory;
}

int TargetTree::openParent(const std::vector<std::string> &components, bool create, std::string_view verb,
                           TreeFailure &failure)
{
    // Cleared first, so that after a failure parentSerial gives 0 and not the previous directory's
    // number. It may also point into keptPath, whose elements can move or go away below.
    parent = nullptr;
    if (!root.fd.valid()) {
        failure = {rootError, failureText(verb, rootError)};
        return -1;
    }
    // There must be at least one component, or this wraps around. With 70 components the parent
    // lies at depth 69: the top 64 directories are kept, and components 64 to 68 are opened in
    // turn, with only the last left open.
    const std::size_t parentDepth = components.size() - 1;
    const std::size_t keptDepth = std::min(parentDepth, keptDepthLimit);
    const bool sameDeepParent = deep.fd.valid() && deepPath.size() == parentDepth &&
                                std::equal(deepPath.begin(), deepPath.end(), components.begin());
    if (!sameDeepParent) {
        deep = {};
        deepPath.clear();
    }
    keptPath.resize(sharedDepth(components, keptDepth)); // gives up what is not a parent of this member
    while (keptPath.size() < keptDepth) {
        UniqueFd next = enter(kept(keptPath.size()).fd.get(), components, keptPath.size(), create, verb, failure);
        // Directories opened before the failure stay kept for the next member.
        if (!next.valid())
            return -1;
        // The size is read before the push, so it is the index of the component just opened.
        keptPath.push_back({components[keptPath.size()], Directory{std::move(next), -1, ++serials}});
    }
    if (parentDepth == keptDepth) {
        parent = &kept(keptDepth);
        return parent->fd.get();
    }
    if (!sameDeepParent) {
        UniqueFd current;
        for (std::size_t i = keptDepth; i < parentDepth; ++i) {
            // The assignment closes the upper directory only after the one inside it has been
            // opened.
            current =
                enter(current.valid() ? current.get() : kept(keptDepth).fd.get(), components, i, create, verb, failure);
            if (!current.valid())
                return -1;
        }
        deep = Directory{std::move(current), -1, ++serials};
        deepPath.assign(components.begin(), components.begin() + static_cast<std::ptrdiff_t>(parentDepth));
    }
    parent = &deep;
    return parent->fd.get();
}

UniqueFd TargetTree::openDirectory(const std::vector<std::string> &components, std::string_view verb,
                                   TreeFailure &failure)
{
    const int parentDirectory = openParent(components, false, verb, failure);
    if (parentDirectory < 0)
        return {};
    return enter(parentDirectory, components, components.size() - 1, false, verb, failure);
}

UniqueFd TargetTree::openDirectoryAside(const std::vector<std::string> &components, std::string_view verb,
                                        TreeFailure &failure)
{
    if (!root.fd.valid()) {
        failure = {rootError, failureText(verb, rootError)};
        return {};
    }
    const std::size_t start = sharedDepth(components, components.size());
    // The path is itself a kept directory, as a/b is while a/b/c is kept. The caller gets a
    // duplicate, so closing it leaves the tree's own descriptor open.
    if (start == components.size()) {
        UniqueFd copy(::fcntl(kept(start).fd.get(), F_DUPFD_CLOEXEC, 0));
        if (!copy.valid())
            failure = {errno, failureText(verb, errno)};
        return copy;
    }
    UniqueFd current;
    for (std::size_t i = start; i < components.size(); ++i) {
        current = enter(current.valid() ? current.get() : kept(start).fd.get(), components, i, false, verb, failure);
        if (!current.valid())
            return {};
    }
    return current;
}

bool TargetTree::parentShapesNewEntries()
{
    if (parent == nullptr)
        return false;
    if (parent->shapesEntries < 0) {
        struct stat status = {};
        // When the directory cannot tell, its entries are taken to need their attributes set.
        const bool setsGroup = fstat(parent->fd.get(), &status) != 0 || (status.st_mode & S_ISGID) != 0;
        // A size of 0 asks only for the attribute's length; a negative answer counts as no default
        // ACL.
        const bool hasDefaultAcl = fgetxattr(parent->fd.get(), "system.posix_acl_default", nullptr, 0) >= 0;
        parent->shapesEntries = setsGroup || hasDefaultAcl;
    }
    return parent->shapesEntries != 0;
}
