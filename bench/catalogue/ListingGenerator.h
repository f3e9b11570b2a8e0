#pragma once

#include <cstddef>
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

// One member of a generated archive: a directory (path ends in "/") or an empty regular file.
struct GeneratedMember
{
    std::string path;
    bool isDirectory = false;
};

// A source-tree-like archive of `count` members, in the order GNU tar stores a tree created with
// --sort=name: each directory right before its contents, the entries of a directory by byte order.
// Depth up to ten levels, a few thousand files in one directory here and there, names of typical
// lengths with some capitals, digits and blanks. The same seed gives the same members.
std::vector<GeneratedMember> generateMembers(std::size_t count, std::uint32_t seed = 1);

// Appends `tag` to the names of `count` regular files spread evenly over `members`, each file
// tagged once at most, so that a search for the tag finds exactly them all over the tree. The tag
// holds "=", which generated names never do: a name that holds it is tagged already.
void tagSpreadFiles(std::vector<GeneratedMember> &members, std::size_t count, const std::string &tag);

// Appends a top-level directory `name` (ending in "/") of `files` files "file-N.dat".
void appendBulkFolder(std::vector<GeneratedMember> &members, const std::string &name, std::size_t files);

// Writes the members as a block-numbered catalogue file with CR LF line ends, the block numbers being
// those that writeTarArchive gives them, e.g. "blk 17 -rw-r--r-- 1 user group 8190 2019-07-23 09:41 src/a.c".
// The sizes and times are made up (the same members give the same ones); the archive's files are empty.
void writeCatalogue(const std::vector<GeneratedMember> &members, std::ostream &out);

// Writes the members as a GNU tar archive of empty files; paths longer than 100 bytes get a long-name
// header first, as GNU tar writes them.
void writeTarArchive(const std::vector<GeneratedMember> &members, std::ostream &out);
