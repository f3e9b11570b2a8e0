#pragma once

#include "catalogue/NameOrder.h"
#include "catalogue/SortedNameSet.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <string_view>

// The in-memory tree of an archive's directories and other members: their names, the files' sizes and
// the modification times. Names are byte strings; paths separate their components with "/", and a
// directory path ends in "/" (src/lib/).

struct CatalogueDirectory;

// A size that the catalogue line did not give, or gave damaged.
inline constexpr std::uint64_t unknownSize = std::numeric_limits<std::uint64_t>::max();
// The largest size kept: a directory's total stops there rather than wrapping round.
inline constexpr std::uint64_t largestSize = unknownSize - 1;

// Modification times are kept in 56 bits, which leaves the entry's kind room beside them: a
// million years either way, far more than a catalogue line can write.
inline constexpr int modifiedBits = 56;
inline constexpr std::int64_t latestModified = (std::int64_t{1} << (modifiedBits - 1)) - 1;

// A modification time that the catalogue line did not give, or gave damaged.
inline constexpr std::int64_t unknownModified = -latestModified - 1;

// A modification time as the catalogue line shows it: the date and time on the clock of the machine that
// wrote the catalogue, counted in seconds from 1970-01-01 00:00 on that clock. Read back with the same
// arithmetic it gives the date and time that the line shows, without a time zone.
using WallClockSeconds = std::int64_t;

// What kind of member an entry other than a directory is, as the type letter of its line tells.
enum class EntryKind : std::uint8_t {
    regularFile,
    symbolicLink,
    hardLink,
    namedPipe,
    characterDevice,
    blockDevice,
    socket,
};

// What a catalogue line tells of an entry besides its name. The kind shares the time's eight bytes,
// so that an entry of any kind costs what a regular file costs.
struct EntryDetails
{
    std::uint64_t size = unknownSize;
    WallClockSeconds modified : modifiedBits = unknownModified;
    EntryKind kind : 8 = EntryKind::regularFile;
};
static_assert(sizeof(EntryDetails) == 16);

// An entry that is no directory: its name, one path component, and what its line gave. Regular
// files, links, named pipes, devices and sockets alike; the kind tells them apart.
struct CatalogueFile
{
    explicit CatalogueFile(std::string_view name) : name(name) {}

    std::string name;
    EntryDetails details;
};

struct DirectoryName
{
    static std::string_view key(const CatalogueDirectory &directory) noexcept;
};

struct FileName
{
    static std::string_view key(const CatalogueFile &file) noexcept { return file.name; }
};

// The directories directly inside a directory, keyed by their names.
using DirectorySet = SortedNameSet<CatalogueDirectory, DirectoryName>;
// A symbolic or hard link's target, as its catalogue line names it: a symbolic link's text as it is
// stored, a hard link's path from the top of the archive.
struct CatalogueLink
{
    explicit CatalogueLink(std::string_view name) : name(name) {}

    std::string name;
    std::string target;
};

struct LinkName
{
    static std::string_view key(const CatalogueLink &link) noexcept { return link.name; }
};

// The entries other than directories directly inside a directory, keyed by their names.
using FileNameSet = SortedNameSet<CatalogueFile, FileName>;
// The targets of the links directly inside a directory, keyed by the links' names. Kept apart from
// the files, so that only a directory that holds links pays for them.
using LinkTargetSet = SortedNameSet<CatalogueLink, LinkName>;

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
    LinkTargetSet linkTargets;
    // The directory's own modification time from its line, and its size: the total of every file below
    // it, which computeDirectoryTotals sets once the catalogue is read (files of unknown size count 0).
    EntryDetails details{0, unknownModified};
    // The total of the files directly inside, kept up as they are filed, so that the totals need not
    // walk every file again.
    std::uint64_t filesSize = 0;
    // How many directories and files (entries of every other kind) lie below it at any depth, set with
    // the sizes by computeDirectoryTotals, so that a summary of a marked directory need not walk its
    // subtree.
    std::size_t directoriesBelow = 0;
    std::size_t filesBelow = 0;
    // The directory it lies in, set with the totals by computeDirectoryTotals: nullptr for a
    // top-level directory and for catalogueRoot. A walk up these costs a path's length, never
    // its square. Insertions move directories, so the links hold only once the catalogue is read.
    const CatalogueDirectory *parent = nullptr;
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

// Files an entry's name, one path component, in `directory`, unless an entry of an equal name is
// there: that one keeps its own details. A new link keeps `linkTarget` as its target.
void addFile(CatalogueDirectory &directory, std::string_view name, EntryDetails details,
             std::string_view linkTarget = {});

// The target of the link `name` directly inside `directory`, or nullptr when it has none.
const std::string *linkTargetOf(const CatalogueDirectory &directory, std::string_view name);

// Files a regular file's last component under its directory, creating the directories as needed; a
// path without "/" goes into catalogueRoot.files. A path that ends in "/" names no file and is ignored.
// A new file takes `details`; a file filed before keeps its own.
void addFilePath(std::string_view path, EntryDetails details = {}, std::string_view linkTarget = {});

// Sets the size of `top` and of every directory below it to the total size of all files below it,
// its counts of the directories and files below it, and its link to its parent, in one walk over
// the directories without recursion, however deep the tree; a total beyond largestSize stays
// there. The directories directly in catalogueRoot link to no parent, those in another `top` to
// `top`, whose own link stays as it is.
void computeDirectoryTotals(CatalogueDirectory &top = catalogueRoot);

// Files `directory`, taken out of the catalogue at `path` ("src/lib/") while it was read, back at
// that path, making the directories above it as needed. A directory filed at that path since is
// merged into it as if its lines had come after the ones of `directory`: an entry of both keeps
// what `directory` holds, and the directory's time is that of `directory` unless it has none.
// The totals are left to computeDirectoryTotals.
void refileDirectory(std::string_view path, CatalogueDirectory &&directory);

// Calls `visit` with `directory` and with every directory below it, each once, parents before
// their subdirectories; without recursion, however deep the tree.
void forEachDirectoryIn(const CatalogueDirectory &directory,
                        const std::function<void(const CatalogueDirectory &directory)> &visit);

// An entry of the catalogue: a directory, or the file `file` inside `directory`.
struct CatalogueEntry
{
    const CatalogueDirectory *directory;
    const CatalogueFile *file = nullptr;
};

// The path of `directory` from the top of the catalogue, each name followed by "/" ("src/lib/";
// empty for catalogueRoot), made by walking up its parent links.
std::string directoryPath(const CatalogueDirectory &directory);
// The path of an entry: "src/lib/" for a directory, "src/lib/a.c" for a file.
std::string entryPath(const CatalogueEntry &entry);

// The entry that a path names, as entryPath() writes it ("src/lib/" for a directory, "src/lib/a.c"
// for a file), or nothing when the catalogue lacks it.
std::optional<CatalogueEntry> findEntry(std::string_view path);

// Removes every directory and file from catalogueRoot; catalogueRoot itself stays.
void clearCatalogue() noexcept;
