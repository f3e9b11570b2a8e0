/*
 * Keeps the process-wide directory tree: entries are filed by path while a catalogue is read, then
 * computeDirectoryTotals sets sizes, counts and parent links in one pass, and directoryPath and
 * entryPath rely on those links. Lookups start at catalogueRoot and go down one component at a
 * time. The destructor, the totals, the merge and the visitor keep work lists of their own in
 * place of recursion, so deep nesting does not use up the stack. An insertion can move the
 * directories of its set, so a pointer to one must be looked up again afterwards.
 */
#include "catalogue/Catalogue.h"

#include <type_traits>
#include <vector>

static_assert(std::is_nothrow_move_constructible_v<CatalogueDirectory>,
              "blocks of directories must move their elements, never copy them");

CatalogueDirectory catalogueRoot;

// A chain of nested directories may be as long as a line of the catalogue file: the subtree is taken
// apart level by level, so that no destructor below this one finds subdirectories left to destroy.
CatalogueDirectory::~CatalogueDirectory()
{
    if (subdirectories.empty())
        return;
    std::vector<DirectorySet> pending;
    pending.push_back(std::move(subdirectories));
    while (!pending.empty()) {
        // The set leaves the list before the loop, since push_back there may reallocate pending.
        // When level goes out of scope, its directories have already handed over their
        // subdirectories, so their destructors return at once.
        DirectorySet level = std::move(pending.back());
        pending.pop_back();
        for (CatalogueDirectory &directory : level) {
            if (!directory.subdirectories.empty())
                pending.push_back(std::move(directory.subdirectories));
        }
    }
}

std::size_t childCount(const CatalogueDirectory &directory) noexcept
{
    return directory.files.size() + directory.subdirectories.size();
}

CatalogueDirectory *findDirectory(std::string_view path)
{
    CatalogueDirectory *directory = &catalogueRoot;
    // For src/lib/x this looks up src, then lib, and stops with x left over.
    for (std::size_t slash = path.find('/'); slash != std::string_view::npos; slash = path.find('/')) {
        directory = directory->subdirectories.find(path.substr(0, slash));
        if (directory == nullptr)
            return nullptr;
        path.remove_prefix(slash + 1);
    }
    return directory;
}

std::optional<CatalogueEntry> findEntry(std::string_view path)
{
    const CatalogueDirectory *directory = findDirectory(path);
    // findDirectory answers the root for a path without a slash, so an empty path has to be turned
    // away here or it would pass as the root's own entry.
    if (directory == nullptr || (path.empty() && directory == &catalogueRoot))
        return std::nullopt;
    // Without a slash rfind gives npos, and adding 1 wraps to 0, so the whole path is the name:
    // a.c is sought among the root's files.
    const std::string_view name = path.substr(path.rfind('/') + 1);
    if (name.empty())
        return CatalogueEntry{directory};
    const CatalogueFile *file = directory->files.find(name);
    if (file == nullptr)
        return std::nullopt;
    return CatalogueEntry{directory, file};
}

void createDirectoryPath(std::string_view path)
{
    if (path.find('/') == std::string_view::npos) {
        catalogueRoot.subdirectories.insert(path);
        return;
    }
    CatalogueDirectory *directory = &catalogueRoot;
    for (std::size_t slash = path.find('/'); slash != std::string_view::npos; slash = path.find('/')) {
        // Each insertion goes into the set of the directory just reached, not into the set that
        // holds it, so the pointer stays good on the way down. A component that exists already is
        // entered as it is.
        directory = &directory->subdirectories.insert(path.substr(0, slash)).first;
        path.remove_prefix(slash + 1);
    }
}

namespace {

// Sizes add up to largestSize at most; an unknown size adds nothing.
std::uint64_t addSize(std::uint64_t total, std::uint64_t size)
{
    if (size == unknownSize)
        return total;
    // Comparing with the room left avoids the wrap that total + size could make. The total never
    // exceeds largestSize, so the subtraction cannot wrap either.
    return size > largestSize - total ? largestSize : total + size;
}

} // namespace

void addFile(CatalogueDirectory &directory, std::string_view name, EntryDetails details, std::string_view linkTarget)
{
    auto [file, isNew] = directory.files.insert(name);
    // Leaving before the size is added keeps filesSize in step with the set: one name filed with
    // size 100 and again with 300 counts 100.
    if (!isNew)
        return;
    file.details = details;
    directory.filesSize = addSize(directory.filesSize, details.size);
    const bool isLink = details.kind == EntryKind::symbolicLink || details.kind == EntryKind::hardLink;
    // A link whose target is empty gets no record, so linkTargetOf gives nullptr for it, as for a
    // regular file.
    if (isLink && !linkTarget.empty())
        directory.linkTargets.insert(name).first.target = linkTarget;
}

const std::string *linkTargetOf(const CatalogueDirectory &directory, std::string_view name)
{
    const CatalogueLink *link = directory.linkTargets.find(name);
    return link != nullptr ? &link->target : nullptr;
}

void addFilePath(std::string_view path, EntryDetails details, std::string_view linkTarget)
{
    const std::size_t slash = path.rfind('/');
    if (slash == std::string_view::npos) {
        addFile(catalogueRoot, path, details, linkTarget);
        return;
    }
    const std::string_view fileName = path.substr(slash + 1);
    if (fileName.empty())
        return;
    // The slash stays on, because findDirectory and createDirectoryPath ignore what follows the
    // last one: src/lib without it would mean src/.
    const std::string_view directoryPath = path.substr(0, slash + 1);
    CatalogueDirectory *directory = findDirectory(directoryPath);
    if (directory == nullptr) {
        createDirectoryPath(directoryPath);
        directory = findDirectory(directoryPath);
    }
    addFile(*directory, fileName, details, linkTarget);
}

void computeDirectoryTotals(CatalogueDirectory &top)
{
    // Every directory after its parent; taken backwards, each one's subdirectories are done before it.
    std::vector<CatalogueDirectory *> order{&top};
    // Goes by index because push_back may reallocate the list, which would invalidate iterators.
    for (std::size_t next = 0; next < order.size(); ++next) {
        for (CatalogueDirectory &subdirectory : order[next]->subdirectories)
            order.push_back(&subdirectory);
    }
    for (auto directory = order.rbegin(); directory != order.rend(); ++directory) {
        // With a 10-byte file in src/ and a 5-byte one in src/lib/, lib is done first with size 5
        // and one file; src then gets size 15, two files and one directory.
        std::uint64_t total = (*directory)->filesSize;
        std::size_t directories = (*directory)->subdirectories.size();
        std::size_t files = (*directory)->files.size();
        for (const CatalogueDirectory &subdirectory : (*directory)->subdirectories) {
            total = addSize(total, subdirectory.details.size);
            directories += subdirectory.directoriesBelow;
            files += subdirectory.filesBelow;
        }
        for (CatalogueDirectory &subdirectory : (*directory)->subdirectories)
            subdirectory.parent = *directory == &catalogueRoot ? nullptr : *directory;
        (*directory)->details.size = total;
        (*directory)->directoriesBelow = directories;
        (*directory)->filesBelow = files;
    }
}

namespace {

// Adds what `later` holds and `earlier` lacks to `earlier`, at every depth, without recursion.
void mergeLaterInto(CatalogueDirectory &earlier, CatalogueDirectory &&later)
{
    // Each pair is the same path in both trees.
    std::vector<std::pair<CatalogueDirectory *, CatalogueDirectory *>> pending{{&earlier, &later}};
    while (!pending.empty()) {
        CatalogueDirectory *const into = pending.back().first;
        CatalogueDirectory *const from = pending.back().second;
        pending.pop_back();
        if (into->details.modified == unknownModified)
            into->details.modified = from->details.modified;
        // addFile passes over names that the earlier directory has and adds the sizes of new ones
        // to filesSize, so that sum stays right through the merge.
        for (const CatalogueFile &file : from->files)
            addFile(*into, file.name, file.details, [&]() -> std::string_view {
                const std::string *target = linkTargetOf(*from, file.name);
                return target != nullptr ? std::string_view(*target) : std::string_view();
            }());
        // The new ones go in first: an insertion moves the directories of the set, and those of
        // both go on the list only once the set is complete.
        std::vector<std::string_view> inBoth;
        for (CatalogueDirectory &subdirectory : from->subdirectories) {
            if (into->subdirectories.contains(subdirectory.name))
                inBoth.push_back(subdirectory.name);
            else
                into->subdirectories.insert(subdirectory.name).first = std::move(subdirectory);
        }
        for (const std::string_view name : inBoth)
            pending.emplace_back(into->subdirectories.find(name), from->subdirectories.find(name));
    }
}

} // namespace

void refileDirectory(std::string_view path, CatalogueDirectory &&directory)
{
    // The path must end in a slash: src/lib/ loses it, then all after the slash before, leaving
    // src/. For src/ alone rfind gives npos, which wraps to 0, and the empty path that remains
    // stands for the root.
    std::string_view above = path.substr(0, path.size() - 1);
    above = above.substr(0, above.rfind('/') + 1);
    CatalogueDirectory *parent = findDirectory(above);
    if (parent == nullptr) {
        createDirectoryPath(above);
        parent = findDirectory(above);
    }
    auto [slot, isNew] = parent->subdirectories.insert(directory.name);
    if (isNew) {
        slot = std::move(directory);
        return;
    }
    // What was filed since steps aside, so that the refiled directory is the one whose entries
    // win. Both carry the same name, so exchanging them in the slot keeps the set's order.
    CatalogueDirectory later = std::move(slot);
    slot = std::move(directory);
    mergeLaterInto(slot, std::move(later));
}

std::string directoryPath(const CatalogueDirectory &directory)
{
    // The first walk measures and the second writes names from the back into a string of slashes:
    // for src/lib/ the length is 8, lib goes to offset 4 and src to 0. Before
    // computeDirectoryTotals has set the links, the walk cannot find the directories above.
    std::size_t length = 0;
    for (const CatalogueDirectory *up = &directory; up != nullptr && up != &catalogueRoot; up = up->parent)
        length += up->name.size() + 1;
    std::string path(length, '/');
    for (const CatalogueDirectory *up = &directory; up != nullptr && up != &catalogueRoot; up = up->parent) {
        length -= up->name.size() + 1;
        path.replace(length, up->name.size(), up->name);
    }
    return path;
}

std::string entryPath(const CatalogueEntry &entry)
{
    std::string path = directoryPath(*entry.directory);
    if (entry.file != nullptr)
        path.append(entry.file->name);
    return path;
}

void clearCatalogue() noexcept
{
    // Pointers and CatalogueEntry values that refer to anything below the root dangle from here
    // on.
    catalogueRoot.subdirectories.clear();
    catalogueRoot.files.clear();
    catalogueRoot.linkTargets.clear();
    // addFile adds to this sum, so a remainder would count towards the next catalogue.
    catalogueRoot.filesSize = 0;
    catalogueRoot.details.size = 0;
    catalogueRoot.directoriesBelow = 0;
    catalogueRoot.filesBelow = 0;
}

void forEachDirectoryIn(const CatalogueDirectory &directory,
                        const std::function<void(const CatalogueDirectory &directory)> &visit)
{
    // Holds pointers into the sets, so visit must not add or remove directories in this subtree.
    // The last one pushed is taken first, so siblings come in the reverse of their set's order,
    // each with its whole subtree before the next.
    std::vector<const CatalogueDirectory *> pending{&directory};
    while (!pending.empty()) {
        const CatalogueDirectory *next = pending.back();
        pending.pop_back();
        visit(*next);
        for (const CatalogueDirectory &subdirectory : next->subdirectories)
            pending.push_back(&subdirectory);
    }
}
