#pragma once

#include "platform/system/UniqueFd.h"

#include <string>
#include <sys/types.h>

// Where private folders are made: $TMPDIR when it is a directory that other users cannot change
// (or does not exist, which making the folder then reports), else $XDG_RUNTIME_DIR when it is
// such a directory, else /tmp. Only absolute paths count.
struct TemporaryDirectory
{
    std::string path;
    // $TMPDIR when it was set to a directory that others could change and so was passed over.
    std::string refused;
};
TemporaryDirectory chooseTemporaryDirectory();

// Whether a directory of this mode and owner can hold a private folder for user `self`: others
// cannot rename or replace what is in it unless it is owned by `self` or root and, when others may
// write to it, has the sticky bit.
bool temporaryDirectoryIsSafe(mode_t mode, uid_t owner, uid_t self);

// A fresh folder in the temporary directory that only this user can enter (mode 0700), made
// with mkdtemp so that no other user can guess, race or pre-create its name. Right after it is
// made it is opened without following a link and checked (a directory of this user, mode 0700);
// from then on it is used only through that descriptor, so that a folder renamed away and a link
// put in its place by someone else changes nothing. Its contents go with it when the object goes.
class PrivateFolder
{
public:
    // `prefix` starts the folder's name; made in chooseTemporaryDirectory().
    explicit PrivateFolder(const std::string &prefix);
    ~PrivateFolder();

    PrivateFolder(const PrivateFolder &) = delete;
    PrivateFolder &operator=(const PrivateFolder &) = delete;

    bool isValid() const { return folder.valid(); }
    // The folder's path without a trailing "/"; empty when it could not be made.
    const std::string &folderPath() const { return path; }
    // The folder, open for the object's life (close-on-exec); -1 when it could not be made.
    int descriptor() const { return folder.get(); }
    // The name pattern that was tried, and the errno value of the failure (0 when it was made):
    // EPERM when what stood at the name once made was no directory of this user with mode 0700.
    const std::string &triedPattern() const { return pattern; }
    int failure() const { return error; }
    // $TMPDIR when it was passed over as others could change it; empty otherwise.
    const std::string &refusedTemporaryDirectory() const { return refused; }

private:
    std::string pattern;
    std::string refused;
    std::string path;
    UniqueFd folder;
    int error = 0;
};
