#pragma once

#include "tools/tar/core/CommandLine.h"

#include <archive_entry.h>
#include <sys/types.h>

#include <ctime>
#include <optional>
#include <string>
#include <unordered_map>

// Finds local user and group ids by the names that an archive stores, as GNU tar does when it
// restores owners; a name not found here leaves each member its own stored number.
class OwnerLookup
{
public:
    uid_t user(const char *name, uid_t storedId);
    gid_t group(const char *name, gid_t storedId);

private:
    std::unordered_map<std::string, std::optional<uid_t>> users; // nullopt: not found
    std::unordered_map<std::string, std::optional<gid_t>> groups;
};

// The owner, permissions and modification time that an extracted member gets.
struct MemberAttributes
{
    mode_t permissions = 0;
    bool setOwner = false; // -pp, and running as root
    uid_t user = 0;
    gid_t group = 0;
    timespec modified{};
};

// How a file or symbolic link that this run has just made was made, so that applying its attributes
// can leave out what it has already.
struct NewEntry
{
    mode_t mode = 0; // the mode it was created with, before the umask
    // Its directory is set-group-ID or has a default ACL: its group or permissions may not be the
    // ones that the mode, the umask and this process would give.
    bool directoryShapesEntries = false;
};

// Decides the attributes of a member from the options: -p keeps the stored permissions, otherwise
// they are the stored ones less the umask; -pp as root also restores owner and group.
class AttributePolicy
{
public:
    explicit AttributePolicy(const TarOptions &options);

    MemberAttributes forEntry(archive_entry *entry);

    // The mode to create a new file with: its final permissions where the umask keeps them and no
    // set-ID bit is among them (then they need no change later), otherwise owner read and write.
    mode_t creationMode(const MemberAttributes &attributes) const;

    // Applies them to an open file or directory; made, when set, tells how this run made it.
    // Returns an empty text, or what failed.
    std::string apply(int fd, const MemberAttributes &attributes, const NewEntry *made = nullptr) const;
    // Applies owner and time (and, unless it is a symbolic link, permissions) to a name in a directory.
    std::string applyAt(int directoryFd, const char *name, const MemberAttributes &attributes, bool symbolicLink,
                        const NewEntry *made = nullptr) const;

private:
    mode_t finalPermissions(const MemberAttributes &attributes, bool ownerSet) const;
    // False when what this run made already has the owner and group that it is to get.
    bool needsOwner(const MemberAttributes &attributes, const NewEntry *made) const;
    bool needsMode(mode_t permissions, const NewEntry *made) const;

    bool restorePermissions;
    bool restoreOwners;
    bool runningAsRoot;
    uid_t effectiveUser;
    gid_t effectiveGroup;
    mode_t umaskBits;
    OwnerLookup owners;
};
