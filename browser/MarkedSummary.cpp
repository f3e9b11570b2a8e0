#include "browser/MarkedSummary.h"

#include "browser/DirectoryItem.h"
#include "browser/EntryText.h"
#include "catalogue/Catalogue.h"

#include <vector>

namespace {

void addBytes(MarkedSummary &summary, std::uint64_t size)
{
    if (size == unknownSize)
        return;
    summary.bytes = size > largestSize - summary.bytes ? largestSize : summary.bytes + size;
}

// Counts a marked directory with everything below it. A directory that the catalogue no longer
// holds (a load whose file could not be opened leaves the old records) counts what its records
// show: the records below it go on `pending`.
void addMarkedDirectory(MarkedSummary &summary, const DirectoryItem &record, std::vector<const ICnrObj *> &pending)
{
    ++summary.directories;
    const CatalogueDirectory *directory = findDirectory(record.path());
    if (directory == nullptr) {
        pending.push_back(&record);
        return;
    }
    summary.directories += directory->directoriesBelow;
    summary.files += directory->filesBelow;
    addBytes(summary, directory->details.size);
}

QString counted(std::size_t count, const char *one, const char *many)
{
    return withThousandsSeparators(count) + QLatin1Char(' ') + QLatin1StringView(count == 1 ? one : many);
}

} // namespace

MarkedSummary summarizeMarks(const ICnrCtl &container)
{
    MarkedSummary summary;
    // The parents whose records are walked: the top level, then the partly marked directories. A
    // list instead of recursion, for a tree as deep as a path is long.
    std::vector<const ICnrObj *> pending{nullptr};
    while (!pending.empty()) {
        const ICnrObj *parent = pending.back();
        pending.pop_back();
        ICnrCtl::ObjectCursor children(container, ICnrCtl::ObjectCursor::Walk::children, parent);
        while (const ICnrObj *record = children.next()) {
            const auto *item = static_cast<const BrowserItem *>(record);
            if (item->markState() == BrowserItem::unmarked)
                continue;
            if (item->kind() == BrowserItem::Kind::file) {
                ++summary.files;
                addBytes(summary, item->details().size);
            } else if (item->markState() == BrowserItem::partlyMarked) {
                pending.push_back(record);
            } else {
                addMarkedDirectory(summary, *static_cast<const DirectoryItem *>(item), pending);
            }
        }
    }
    return summary;
}

QString markedSummaryText(const MarkedSummary &summary)
{
    if (summary.empty())
        return QStringLiteral("Nothing marked");
    return counted(summary.directories, "directory", "directories") + QStringLiteral(", ") +
           counted(summary.files, "file", "files") + QStringLiteral(", ") + readableSize(summary.bytes);
}
