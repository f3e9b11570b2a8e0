/*
 * Adds up what is marked and puts the totals into words. summarizeMarks sends each mark that the
 * walk finds to addMarkedFile or addMarkedDirectory, which both add sizes through addBytes. Since
 * the walk does not go below a directory marked whole, the counts taken from the catalogue for it
 * are not added a second time.
 */
#include "browser/MarkedSummary.h"

#include "browser/DirectoryItem.h"
#include "browser/EntryText.h"
#include "browser/MarkWalk.h"
#include "catalogue/Catalogue.h"
#include "platform/IResourceLibrary.h"

namespace {

void addBytes(MarkedSummary &summary, std::uint64_t size)
{
    // unknownSize is a marker and no number of bytes, so it must stay out of the sum.
    if (size == unknownSize)
        return;
    // Stops at largestSize and does not wrap round. The size is compared with the room left,
    // because the sum itself could overflow: were largestSize 100 and bytes 90, a size of 20 would
    // exceed the 10 left and give 100.
    summary.bytes = size > largestSize - summary.bytes ? largestSize : summary.bytes + size;
}

constexpr int nothingMarkedString = 506;
constexpr int oneDirectoryString = 507;
constexpr int manyDirectoriesString = 508;
constexpr int oneFileString = 509;
constexpr int manyFilesString = 510;
constexpr int summaryString = 511;

// "1 file", "3 files": string `one` for a count of one, else string `many` with the count.
QString counted(std::size_t count, int one, int many)
{
    // A count of zero takes the string for many, as any count but one does.
    return count == 1 ? IResourceLibrary::loadString(one)
                      : IResourceLibrary::loadString(many).arg(withThousandsSeparators(count));
}

} // namespace

void addMarkedFile(MarkedSummary &summary, const BrowserItem &file)
{
    ++summary.files;
    addBytes(summary, file.details().size);
}

void addMarkedDirectory(MarkedSummary &summary, const DirectoryItem &record)
{
    const CatalogueDirectory &directory = record.catalogueDirectory();
    // The 1 is the directory itself: one with three directories below it adds four.
    summary.directories += 1 + directory.directoriesBelow;
    summary.files += directory.filesBelow;
    addBytes(summary, directory.details.size);
}

MarkedSummary summarizeMarks(const ICnrCtl &container)
{
    MarkedSummary summary;
    forEachMarked(
        container,
        [&summary](std::string_view, const BrowserItem &file) {
            // Adding up cannot fail, so both visits return true and the walk goes to its end.
            addMarkedFile(summary, file);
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
        return IResourceLibrary::loadString(nothingMarkedString);
    return IResourceLibrary::loadString(summaryString)
        .arg(counted(summary.directories, oneDirectoryString, manyDirectoriesString),
             counted(summary.files, oneFileString, manyFilesString), readableSize(summary.bytes));
}
