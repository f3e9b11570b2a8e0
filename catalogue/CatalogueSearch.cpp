#include "catalogue/CatalogueSearch.h"

#include "catalogue/Catalogue.h"
#include "catalogue/NameMatcher.h"

#include <cstddef>
#include <string>
#include <vector>

namespace {

// Entries looked at between two calls of carryOn: well under a millisecond's work.
constexpr std::size_t checkpointEntries = 4096;

// A directory whose subdirectories are being walked, with the length of its path.
struct Frame
{
    const CatalogueDirectory *directory;
    DirectorySet::const_iterator nextSubdirectory;
    std::size_t pathLength;
};

} // namespace

bool searchCatalogue(const CatalogueDirectory &root, const NameMatcher &matcher,
                     const std::function<void(std::string_view path)> &found, const std::function<bool()> &carryOn)
{
    std::string path;
    std::vector<Frame> stack{{&root, root.subdirectories.begin(), 0}};
    std::size_t sinceCheckpoint = 0;
    auto lookedAt = [&] {
        if (++sinceCheckpoint < checkpointEntries)
            return true;
        sinceCheckpoint = 0;
        return carryOn();
    };

    while (!stack.empty()) {
        Frame &frame = stack.back();
        path.resize(frame.pathLength);
        if (frame.nextSubdirectory != frame.directory->subdirectories.end()) {
            const CatalogueDirectory &directory = *frame.nextSubdirectory++;
            path.append(directory.name).push_back('/');
            if (matcher.matches(directory.name))
                found(path);
            const std::size_t length = path.size();
            stack.push_back({&directory, directory.subdirectories.begin(), length});
            if (!lookedAt())
                return false;
            continue;
        }
        // Every subdirectory is done: the files come last, as in the tree.
        for (const CatalogueFile &file : frame.directory->files) {
            if (matcher.matches(file.name)) {
                path.resize(frame.pathLength);
                path.append(file.name);
                found(path);
            }
            if (!lookedAt())
                return false;
        }
        stack.pop_back();
    }
    return true;
}
