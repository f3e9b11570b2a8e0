#pragma once

#include "platform/system/UniqueFd.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Why a directory of the tree could not be opened.
struct TreeFailure
{
    int error = 0;    // the errno value; ENOENT when a component is missing
    std::string text; // "Cannot open: Not a directory", "Cannot stat: 'd' is a symbolic link"
};

// The directory tree that a run extracts into or compares with: the current directory when the run
// starts. Directories are opened one component at a time from its top, never following a symbolic
// link, so that nothing a member names can lead outside it.
//
// The directories of the last member's parent are kept open, from the top down, so that the next
// member walks only the components in which its path differs. Every member replaces at most its own
// name, which is never one of its parents; as each member first gives up the kept directories that
// are not its parents, every kept directory is still the one that its path names.
class TargetTree
{
public:
    TargetTree();

    bool valid() const { return root.fd.valid(); }

    // The directory that holds the last of the components (the top itself when there is only one),
    // made with any missing directories when create is set. Returns its descriptor, which stays
    // owned by the tree and valid until the next call of openParent; -1 with the reason, its
    // message starting with `verb`, on failure.
    int openParent(const std::vector<std::string> &components, bool create, std::string_view verb,
                   TreeFailure &failure);

    // Opens the directory named by all the components (which must not be empty), without following
    // symbolic links. Its parents are kept in place of the last member's, as openParent keeps them.
    UniqueFd openDirectory(const std::vector<std::string> &components, std::string_view verb, TreeFailure &failure);

    // The same, but the directories kept for the last member stay as they are, and with them the
    // descriptor that openParent returned last.
    UniqueFd openDirectoryAside(const std::vector<std::string> &components, std::string_view verb,
                                TreeFailure &failure);

    // True when the last directory that openParent returned shapes the entries made in it: it gives
    // them its own group (set-group-ID), or its default ACL decides their permissions in place of
    // the umask. Their attributes must then be set whatever they were made with. Read once per
    // directory.
    bool parentShapesNewEntries();

    // A number for the last directory that openParent returned, which no other directory that this
    // tree opened has: while it stays the same, so does the directory. 0 when there is none.
    std::uint64_t parentSerial() const { return parent == nullptr ? 0 : parent->serial; }

private:
    struct Directory
    {
        UniqueFd fd;
        int shapesEntries = -1; // parentShapesNewEntries's answer; -1 until asked
        std::uint64_t serial = 0;
    };
    struct Kept
    {
        std::string name;
        Directory directory;
    };

    // Opens component `index` of the path in `parent`; makes it first when create is set.
    static UniqueFd enter(int parent, const std::vector<std::string> &components, std::size_t index, bool create,
                          std::string_view verb, TreeFailure &failure);
    // How many leading components of the path the kept directories share, up to `limit`.
    std::size_t sharedDepth(const std::vector<std::string> &components, std::size_t limit) const;
    // The directory of the first `depth` components: the top, or a kept one.
    Directory &kept(std::size_t depth);

    Directory root;
    int rootError = 0;          // why the top could not be opened
    std::vector<Kept> keptPath; // keptPath[i] holds the directory of the path's components 0 to i
    Directory deep;             // the last parent when it lies deeper than directories are kept
    std::vector<std::string> deepPath;
    Directory *parent = nullptr; // what the last openParent returned
    std::uint64_t serials = 0;   // the last serial given
};
