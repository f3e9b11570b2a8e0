#include "jobs/ExpectedWork.h"

#include "browser/DirectoryItem.h"
#include "catalogue/Catalogue.h"
#include "platform/ICnrCtl.h"

#include <vector>

namespace {

using Cursor = ICnrCtl::ObjectCursor;

void addMarkedChildren(const ICnrCtl &container, const DirectoryItem *directory, ExpectedWork &work)
{
    Cursor cursor(container, Cursor::Walk::children, directory);
    while (ICnrObj *object = cursor.next()) {
        const auto &record = static_cast<const BrowserItem &>(*object);
        if (record.markState() == BrowserItem::unmarked)
            continue;
        if (record.kind() == BrowserItem::Kind::file) {
            ++work.members;
            if (record.details().size != unknownSize)
                work.bytes += record.details().size;
            continue;
        }
        const auto &subdirectory = static_cast<const DirectoryItem &>(record);
        if (record.markState() != BrowserItem::marked) {
            addMarkedChildren(container, &subdirectory, work);
        } else if (const CatalogueDirectory *found = findDirectory(subdirectory.path())) {
            const ExpectedWork below = workBelow(*found);
            work.members += below.members;
            work.bytes += below.bytes;
        }
    }
}

} // namespace

ExpectedWork workBelow(const CatalogueDirectory &directory)
{
    // The directory's size is already the total of every file below it.
    ExpectedWork work{0, directory.details.size};
    std::vector<const CatalogueDirectory *> pending{&directory};
    while (!pending.empty()) {
        const CatalogueDirectory *next = pending.back();
        pending.pop_back();
        work.members += 1 + next->files.size();
        for (const CatalogueDirectory &subdirectory : next->subdirectories)
            pending.push_back(&subdirectory);
    }
    return work;
}

ExpectedWork expectedWork(const ICnrCtl &container)
{
    ExpectedWork work;
    addMarkedChildren(container, nullptr, work);
    return work;
}

std::optional<std::uint64_t> catalogueFileSize(std::string_view path)
{
    const std::size_t slash = path.rfind('/');
    const std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
    const CatalogueDirectory *directory = findDirectory(path);
    if (directory == nullptr)
        return std::nullopt;
    const CatalogueFile *file = directory->files.find(name);
    if (file == nullptr || file->details.size == unknownSize)
        return std::nullopt;
    return file->details.size;
}
