#include "jobs/ExpectedWork.h"

#include "catalogue/Catalogue.h"
#include "catalogue/NameEscape.h"

#include <string>

ExpectedWork fileWork(const EntryDetails &details)
{
    return {1, details.size != unknownSize ? details.size : 0};
}

ExpectedWork workBelow(const CatalogueDirectory &directory)
{
    // The directory's size is already the total of every file below it.
    ExpectedWork work{0, directory.details.size};
    forEachDirectoryIn(directory, [&work](const CatalogueDirectory &each) { work.members += 1 + each.files.size(); });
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
