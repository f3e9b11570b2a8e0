#include "jobs/ExpectedWork.h"

#include "browser/DirectoryItem.h"
#include "catalogue/Catalogue.h"
#include "catalogue/NameEscape.h"
#include "jobs/MarkWalk.h"
#include "platform/ICnrCtl.h"

#include <string>
#include <vector>

namespace {

void add(ExpectedWork &work, const ExpectedWork &more)
{
    work.members += more.members;
    work.bytes += more.bytes;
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
    walkMarks(
        container,
        [&work](std::string_view, const BrowserItem &file) {
            add(work, {1, file.details().size != unknownSize ? file.details().size : 0});
            return true;
        },
        [&work](std::string_view, const DirectoryItem &directory) {
            add(work, workBelow(directory.catalogueDirectory()));
            return true;
        });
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
