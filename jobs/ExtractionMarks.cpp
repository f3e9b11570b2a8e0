#include "jobs/ExtractionMarks.h"

#include "browser/DirectoryItem.h"
#include "browser/MarkWalk.h"
#include "catalogue/Catalogue.h"
#include "jobs/TargetFolder.h"

#include <string_view>
#include <utility>
#include <vector>

namespace {

// The marks' share of the space and of the files there already, as the walk meets them.
class ExtractionTally
{
public:
    ExtractionTally(const std::string &folder, std::uint64_t blockSize) : blockSize(blockSize), existing(folder) {}

    void addFile(std::string_view directoryPath, const BrowserItem &file)
    {
        addMarkedFile(marks.summary, file);
        marks.space.addFile(file.details().size, blockSize);
        existing.countFile(directoryPath, file.text());
    }

    // A marked directory, whose path is `path` ("docs/"): itself and every directory and file
    // below it in the catalogue, in one pass over them.
    void addDirectory(std::string_view path, const DirectoryItem &directory)
    {
        addMarkedDirectory(marks.summary, directory);
        std::vector<std::pair<const CatalogueDirectory *, std::string>> pending{
            {&directory.catalogueDirectory(), std::string(path)}};
        while (!pending.empty()) {
            auto [next, nextPath] = std::move(pending.back());
            pending.pop_back();
            marks.space.addDirectory();
            for (const CatalogueFile &file : next->files) {
                marks.space.addFile(file.details.size, blockSize);
                existing.countFile(nextPath, file.name);
            }
            for (const CatalogueDirectory &subdirectory : next->subdirectories)
                pending.emplace_back(&subdirectory, nextPath + subdirectory.name + '/');
        }
    }

    ExtractionMarks result()
    {
        marks.existingFiles = existing.count();
        return marks;
    }

private:
    const std::uint64_t blockSize;
    ExistingFileCounter existing;
    ExtractionMarks marks;
};

} // namespace

ExtractionMarks tallyExtractionMarks(const ICnrCtl &container, const std::string &folder, std::uint64_t blockSize)
{
    ExtractionTally tally(folder, blockSize);
    forEachMarked(
        container,
        [&tally](std::string_view directoryPath, const BrowserItem &file) {
            tally.addFile(directoryPath, file);
            return true;
        },
        [&tally](std::string_view path, const DirectoryItem &directory) {
            tally.addDirectory(path, directory);
            return true;
        });
    return tally.result();
}
