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

// Counts a marked directory with everything below it.
void addMarkedDirectory(MarkedSummary &summary, const DirectoryItem &record)
{
    const CatalogueDirectory &directory = record.catalogueDirectory();
    summary.directories += 1 + directory.directoriesBelow;
    summary.files += directory.filesBelow;
    addBytes(summary, directory.details.size);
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
                addMarkedDirectory(summary, *static_cast<const DirectoryItem *>(item));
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
