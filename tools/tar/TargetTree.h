#pragma once

#include "platform/system/UniqueFd.h"

#include <string>
#include <vector>

// The directory tree that extraction writes into: the current directory when the run starts.
// Directories are opened one component at a time from its top, never following a symbolic link,
// so that nothing a member names can lead outside it.
class TargetTree
{
public:
    TargetTree();

    bool valid() const { return root.valid(); }

    // The directory that holds the last of the components (which must not be empty), made with
    // any missing directories when create is set. Returns the directory's descriptor, which stays
    // owned by the tree and valid until the next call; -1 with the reason in error on failure.
    // The directory is kept for the next member in it: what a member replaces is never one of its
    // own parents, so the kept directory stays the right one.
    int openParent(const std::vector<std::string> &components, bool create, std::string &error);

    // Opens the directory named by all the components, without following symbolic links.
    UniqueFd openDirectory(const std::vector<std::string> &components, std::string &error);

private:
    UniqueFd walk(const std::vector<std::string> &components, std::size_t count, bool create, std::string &error);

    UniqueFd root;
    std::vector<std::string> cachedPath; // the parent components of the last openParent
    UniqueFd cachedDirectory;
};
