// Any bytes as a catalogue file: the parse must neither crash nor read out of bounds, and must leave a
// well-formed tree that a second parse of the same file does not change, its sizes included. What it
// finds no catalogue must leave the tree as it was and never reach the step before filing.
#include "catalogue/Catalogue.h"
#include "catalogue/ListingParser.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {

template <typename Set>
void checkOrdered(const Set &set, std::string_view (*keyOf)(const typename Set::value_type &))
{
    std::size_t count = 0;
    const typename Set::value_type *previous = nullptr;
    for (const auto &element : set) {
        if (keyOf(element).find('/') != std::string_view::npos)
            std::abort();
        if (previous != nullptr && compareNames(keyOf(*previous), keyOf(element)) >= 0)
            std::abort();
        if (!set.contains(keyOf(element)))
            std::abort();
        previous = &element;
        ++count;
    }
    if (count != set.size() || (count > 0 && &set.front() != &*set.begin()))
        std::abort();
}

// Counts the entries below the root without recursion; aborts on a tree that breaks the sets' rules.
std::size_t checkCatalogue()
{
    std::size_t entries = 0;
    std::vector<const CatalogueDirectory *> pending{&catalogueRoot};
    while (!pending.empty()) {
        const CatalogueDirectory *directory = pending.back();
        pending.pop_back();
        checkOrdered(
            directory->subdirectories, +[](const CatalogueDirectory &d) { return DirectoryName::key(d); });
        checkOrdered(
            directory->files, +[](const CatalogueFile &file) { return FileName::key(file); });
        entries += childCount(*directory);
        // A parsed catalogue links each directory to the one it lies in, the top level to none.
        const CatalogueDirectory *expectedParent = directory == &catalogueRoot ? nullptr : directory;
        for (const CatalogueDirectory &subdirectory : directory->subdirectories) {
            if (subdirectory.parent != expectedParent)
                std::abort();
            pending.push_back(&subdirectory);
        }
    }
    return entries;
}

CatalogueReading parse(const std::string &text)
{
    std::istringstream input(text);
    bool filing = false;
    const CatalogueReading reading = parseCatalogue(input, [&] { filing = true; });
    if (filing != reading.isCatalogue)
        std::abort();
    return reading;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const std::string text(reinterpret_cast<const char *>(data), size);
    clearCatalogue();
    const CatalogueReading first = parse(text);
    const std::size_t entries = checkCatalogue();
    if (!first.isCatalogue && entries != 0)
        std::abort();
    const std::uint64_t total = catalogueRoot.details.size;
    const CatalogueReading second = parse(text);
    if (checkCatalogue() != entries || catalogueRoot.details.size != total || second.isCatalogue != first.isCatalogue ||
        second.skippedLines != first.skippedLines || second.layout != first.layout)
        std::abort();
    clearCatalogue();
    return 0;
}
