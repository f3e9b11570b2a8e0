#include "catalogue/CatalogueSearch.h"

#include "catalogue/Catalogue.h"
#include "catalogue/NameMatcher.h"

#include <cstddef>
#include <vector>

namespace {

// Entries looked at between two calls of carryOn: well under a millisecond's work.
constexpr std::size_t checkpointEntries = 4096;

// A directory whose subdirectories are being walked.
struct Frame
{
    const CatalogueDirectory *directory;
    DirectorySet::const_iterator nextSubdirectory;
};

} // namespace

bool searchCatalogue(const CatalogueDirectory &root, const NameMatcher &matcher,
                     const std::function<void(const CatalogueEntry &entry)> &found,
                     const std::function<bool()> &carryOn)
{
    std::vector<Frame> stack{{&root, root.subdirectories.begin()}};
    std::size_t sinceCheckpoint = 0;
    auto lookedAt = [&] {
        if (++sinceCheckpoint < checkpointEntries)
            return true;
        sinceCheckpoint = 0;
        return carryOn();
    };

    while (!stack.empty()) {
        Frame &frame = stack.back();
        if (frame.nextSubdirectory != frame.directory->subdirectories.end()) {
            const CatalogueDirectory &directory = *frame.nextSubdirectory++;
            if (matcher.matches(directory.name))
                found({&directory});
            stack.push_back({&directory, directory.subdirectories.begin()});
            if (!lookedAt())
                return false;
            continue;
        }
        // Every subdirectory is done: the files come last, as in the tree.
        for (const CatalogueFile &file : frame.directory->files) {
            if (matcher.matches(file.name))
                found({frame.directory, &file});
            if (!lookedAt())
                return false;
        }
        stack.pop_back();
    }
    return true;
}
