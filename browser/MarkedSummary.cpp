#include "browser/MarkedSummary.h"

#include "browser/DirectoryItem.h"
#include "browser/EntryText.h"
#include "browser/MarkWalk.h"
#include "catalogue/Catalogue.h"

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
    forEachMarked(
        container,
        [&summary](std::string_view, const BrowserItem &file) {
            ++summary.files;
            addBytes(summary, file.details().size);
            return true;
        },
        [&summary](std::string_view, const DirectoryItem &directory) {
            addMarkedDirectory(summary, directory);
            return true;
        });
    return summary;
}

QString markedSummaryText(const MarkedSummary &summary)
{
    if (summary.empty())
        return QStringLiteral("Nothing marked");
    return counted(summary.directories, "directory", "directories") + QStringLiteral(", ") +
           counted(summary.files, "file", "files") + QStringLiteral(", ") + readableSize(summary.bytes);
}
