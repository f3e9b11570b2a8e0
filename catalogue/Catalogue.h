#pragma once

#include "catalogue/NameOrder.h"
#include "catalogue/SortedNameSet.h"

#include <cstddef>
#include <string>
#include <string_view>

// The in-memory tree of an archive's directories and regular files, names only. Names are byte strings;
// paths separate their components with "/", and a directory path ends in "/" (src/lib/).

struct CatalogueDirectory;

struct DirectoryName
{
    static std::string_view key(const CatalogueDirectory &directory) noexcept;
};

struct FileName
{
    static std::string_view key(const std::string &name) noexcept { return name; }
};

// The directories directly inside a directory, keyed by their names.
using DirectorySet = SortedNameSet<CatalogueDirectory, DirectoryName>;
// The names of the regular files directly inside a directory; each name is its own key.
using FileNameSet = SortedNameSet<std::string, FileName>;

// One directory of the archive. Copies are deep. The tree may be as deep as a path is long, so its
// destruction walks the subtree without recursion.
struct CatalogueDirectory
{
    CatalogueDirectory() = default;
    explicit CatalogueDirectory(std::string_view name) : name(name) {}
    CatalogueDirectory(const CatalogueDirectory &) = default;
    CatalogueDirectory(CatalogueDirectory &&) noexcept = default;
    CatalogueDirectory &operator=(const CatalogueDirectory &) = default;
    CatalogueDirectory &operator=(CatalogueDirectory &&) noexcept = default;
    ~CatalogueDirectory();

    std::string name; // one path component without "/"; empty for catalogueRoot
    DirectorySet subdirectories;
    FileNameSet files;
};

inline std::string_view DirectoryName::key(const CatalogueDirectory &directory) noexcept
{
    return directory.name;
}

// The number of entries directly under a directory: its files and its subdirectories.
std::size_t childCount(const CatalogueDirectory &directory) noexcept;

// The program's one catalogue: the archive's top-level directories, and the regular files without a
// directory part. It lives for the whole process; loading a catalogue file empties and refills it.
extern CatalogueDirectory catalogueRoot;

// The directory that a directory path names, or nullptr. Every component followed by "/" is looked up
// from catalogueRoot, whatever follows the last "/" is ignored: src/lib/ and src/lib/x name the same
// directory, and a path without "/" names catalogueRoot.
CatalogueDirectory *findDirectory(std::string_view path);

// Makes sure that every directory of a path exists: each component followed by "/", or, for a path
// without "/", the whole path as a top-level directory. An empty component is a directory with an
// empty name.
void createDirectoryPath(std::string_view path);

// Files a regular file's last component under its directory, creating the directories as needed; a
// path without "/" goes into catalogueRoot.files. A path that ends in "/" names no file and is ignored.
void addFilePath(std::string_view path);

// Removes every directory and file from catalogueRoot; catalogueRoot itself stays.
void clearCatalogue() noexcept;
