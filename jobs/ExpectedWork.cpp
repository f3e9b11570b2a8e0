#include "jobs/ExpectedWork.h"

#include "browser/DirectoryItem.h"
#include "catalogue/Catalogue.h"
#include "catalogue/NameEscape.h"
#include "platform/ICnrCtl.h"

#include <string>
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

std::optional<std::uint64_t> catalogueMemberBytes(std::string_view memberName)
{
    // Names are decoded only when they hold an escape, so that the usual line costs no copy.
    std::string decoded;
    std::string_view path = memberName;
    if (memberName.find('\\') != std::string_view::npos) {
        decoded.assign(memberName);
        if (unquoteName(decoded))
            path = decoded;
    }
    const CatalogueDirectory *directory = findDirectory(path);
    if (directory == nullptr)
        return std::nullopt;
    if (path.ends_with('/'))
        return 0;
    // A name without "/" is a file of the top level, and npos + 1 is 0: the whole name.
    const CatalogueFile *file = directory->files.find(path.substr(path.rfind('/') + 1));
    if (file == nullptr)
        return std::nullopt;
    return file->details.size != unknownSize ? file->details.size : 0;
}
