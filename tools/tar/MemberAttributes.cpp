#include "tools/tar/MemberAttributes.h"

#include "platform/system/ErrorText.h"

#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <optional>
#include <vector>

namespace {

// A name found on this system gives its id to every member that stores it; a name not found is
// remembered as such, and each of its members keeps its own stored id (as GNU tar does).
template <typename Id, typename Find>
Id lookUp(std::unordered_map<std::string, std::optional<Id>> &cache, const char *name, Id storedId, Find find)
{
    if (name == nullptr || *name == '\0')
        return storedId;
    const auto [entry, added] = cache.try_emplace(name);
    if (added)
        entry->second = find(name);
    return entry->second.value_or(storedId);
}

std::string ownershipFailure(const MemberAttributes &attributes)
{
    const int error = errno;
    return "Cannot change ownership to uid " + std::to_string(attributes.user) + ", gid " +
           std::to_string(attributes.group) + ": " + errorText(error);
}

mode_t currentUmask()
{
    const mode_t bits = umask(0);
    umask(bits);
    return bits;
}

} // namespace

uid_t OwnerLookup::user(const char *name, uid_t storedId)
{
    return lookUp(users, name, storedId, [](const char *userName) -> std::optional<uid_t> {
        std::vector<char> buffer(16384);
        passwd entry{};
        passwd *found = nullptr;
        if (getpwnam_r(userName, &entry, buffer.data(), buffer.size(), &found) == 0 && found != nullptr)
            return found->pw_uid;
        return std::nullopt;
    });
}

gid_t OwnerLookup::group(const char *name, gid_t storedId)
{
    return lookUp(groups, name, storedId, [](const char *groupName) -> std::optional<gid_t> {
        std::vector<char> buffer(16384);
        ::group entry{};
        ::group *found = nullptr;
        if (getgrnam_r(groupName, &entry, buffer.data(), buffer.size(), &found) == 0 && found != nullptr)
            return found->gr_gid;
        return std::nullopt;
    });
}

AttributePolicy::AttributePolicy(const TarOptions &options)
    : restorePermissions(options.restorePermissions), restoreOwners(options.restoreOwners),
      runningAsRoot(geteuid() == 0), effectiveUser(geteuid()), effectiveGroup(getegid()), umaskBits(currentUmask())
{}

MemberAttributes AttributePolicy::forEntry(archive_entry *entry)
{
    MemberAttributes attributes;
    attributes.permissions = archive_entry_perm(entry) & 07777;
    attributes.setOwner = restoreOwners && runningAsRoot;
    if (attributes.setOwner) {
        attributes.user = owners.user(archive_entry_uname(entry), static_cast<uid_t>(archive_entry_uid(entry)));
        attributes.group = owners.group(archive_entry_gname(entry), static_cast<gid_t>(archive_entry_gid(entry)));
    }
    attributes.modified.tv_sec = archive_entry_mtime(entry);
    attributes.modified.tv_nsec = archive_entry_mtime_nsec(entry);
    return attributes;
}

mode_t AttributePolicy::finalPermissions(const MemberAttributes &attributes, bool ownerSet) const
{
    if (!restorePermissions)
        return attributes.permissions & 0777 & ~umaskBits;
    // Set-id bits only for the owner they were meant for: as root, a file whose owner was not
    // restored would otherwise run with root's rights.
    if (runningAsRoot && !ownerSet)
        return attributes.permissions & ~mode_t(S_ISUID | S_ISGID);
    return attributes.permissions;
}

mode_t AttributePolicy::creationMode(const MemberAttributes &attributes) const
{
    const mode_t permissions = finalPermissions(attributes, true);
    if ((permissions & ~mode_t(0777)) != 0 || (permissions & umaskBits) != 0)
        return S_IRUSR | S_IWUSR;
    return permissions;
}

bool AttributePolicy::needsOwner(const MemberAttributes &attributes, const NewEntry *made) const
{
    if (!attributes.setOwner)
        return false;
    return made == nullptr || made->directoryShapesEntries || attributes.user != effectiveUser ||
           attributes.group != effectiveGroup;
}

bool AttributePolicy::needsMode(mode_t permissions, const NewEntry *made) const
{
    return made == nullptr || made->directoryShapesEntries || (made->mode & ~umaskBits) != permissions;
}

std::string AttributePolicy::apply(int fd, const MemberAttributes &attributes, const NewEntry *made) const
{
    const bool changeOwner = needsOwner(attributes, made);
    bool ownerSet = attributes.setOwner && !changeOwner; // already the right one
    std::string problem;
    if (changeOwner) {
        ownerSet = fchown(fd, attributes.user, attributes.group) == 0;
        if (!ownerSet)
            problem = ownershipFailure(attributes);
    }
    const mode_t permissions = finalPermissions(attributes, ownerSet);
    if (needsMode(permissions, made) && fchmod(fd, permissions) != 0 && problem.empty())
        problem = failureText("Cannot change mode", errno);
    const timespec times[2] = {{0, UTIME_NOW}, attributes.modified};
    if (futimens(fd, times) != 0 && problem.empty())
        problem = failureText("Cannot utime", errno);
    return problem;
}

std::string AttributePolicy::applyAt(int directoryFd, const char *name, const MemberAttributes &attributes,
                                     bool symbolicLink, const NewEntry *made) const
{
    const bool changeOwner = needsOwner(attributes, made);
    bool ownerSet = attributes.setOwner && !changeOwner; // already the right one
    std::string problem;
    if (changeOwner) {
        ownerSet = fchownat(directoryFd, name, attributes.user, attributes.group, AT_SYMLINK_NOFOLLOW) == 0;
        if (!ownerSet)
            problem = ownershipFailure(attributes);
    }
    const mode_t permissions = finalPermissions(attributes, ownerSet);
    if (!symbolicLink && needsMode(permissions, made) && fchmodat(directoryFd, name, permissions, 0) != 0 &&
        problem.empty())
        problem = failureText("Cannot change mode", errno);
    const timespec times[2] = {{0, UTIME_NOW}, attributes.modified};
    if (utimensat(directoryFd, name, times, AT_SYMLINK_NOFOLLOW) != 0 && problem.empty())
        problem = failureText("Cannot utime", errno);
    return problem;
}
