#include "jobs/ExtractionMarks.h"

#include "browser/DirectoryItem.h"
#include "browser/MarkWalk.h"
#include "catalogue/Catalogue.h"
#include "jobs/TargetFolder.h"

#include <string_view>
#include <utility>
#include <vector>

namespace {

// What the marks add up to for an extraction, as the walk meets them.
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
    // below it in the catalogue, in one pass over them. The files of a directory that is not in
    // the folder are not looked for, nor those of the directories below it.
    void addDirectory(std::string_view path, const DirectoryItem &directory)
    {
        addMarkedDirectory(marks.summary, directory);
        struct Pending
        {
            const CatalogueDirectory *directory;
            std::string path;
            bool mayHoldFiles;
        };
        std::vector<Pending> pending{{&directory.catalogueDirectory(), std::string(path), true}};
        while (!pending.empty()) {
            Pending next = std::move(pending.back());
            pending.pop_back();
            const bool lookedFor = next.mayHoldFiles && existing.mayHoldFiles(next.path);
            marks.space.addDirectory();
            for (const CatalogueFile &file : next.directory->files) {
                marks.space.addFile(file.details.size, blockSize);
                if (lookedFor)
                    existing.countFile(next.path, file.name);
            }
            for (const CatalogueDirectory &subdirectory : next.directory->subdirectories)
                pending.push_back({&subdirectory, next.path + subdirectory.name + '/', lookedFor});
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
