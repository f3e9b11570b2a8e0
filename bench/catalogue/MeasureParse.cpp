// kobrant_catalogue_measure CATALOGUE
// Parses a catalogue file once and prints, one "key value" a line: the parse time, the entries and the
// bytes of their names, the heap that the catalogue holds, the bytes per entry beyond the names, and
// the process's peak resident size.
#include "catalogue/Catalogue.h"
#include "catalogue/ListingParser.h"

#include <malloc.h>
#include <sys/resource.h>

#include <chrono>
#include <fstream>
#include <iostream>
#include <vector>

namespace {

// Adds the blocks that malloc serves by mmap (hblkhd) to those in its arenas (uordblks), as the
// latter leaves large allocations out.
std::size_t heapInUse()
{
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
}

struct Census
{
    std::size_t entries = 0;
    std::size_t nameBytes = 0;
};

// Walks the tree with a stack of its own instead of recursion, so depth costs heap, not call
// stack. Names are added while their parent is visited, so the root's own name is not counted.
Census takeCensus()
{
    Census census;
    // Holds pointers into the catalogue, which must not change during the walk.
    std::vector<const CatalogueDirectory *> pending{&catalogueRoot};
    while (!pending.empty()) {
        const CatalogueDirectory *directory = pending.back();
        pending.pop_back();
        for (const CatalogueDirectory &subdirectory : directory->subdirectories) {
            census.nameBytes += subdirectory.name.size();
            pending.push_back(&subdirectory);
        }
        for (const CatalogueFile &file : directory->files)
            census.nameBytes += file.name.size();
        census.entries += childCount(*directory);
    }
    return census;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::cerr << "usage: " << argv[0] << " CATALOGUE\n";
        return 2;
    }
    std::ifstream input(argv[1], std::ios::binary);
    if (!input) {
        std::cerr << argv[0] << ": cannot open " << argv[1] << '\n';
        return 1;
    }
    const std::size_t heapBefore = heapInUse();
    const auto start = std::chrono::steady_clock::now();
    // The result lands in the global catalogueRoot, which takeCensus() walks later. The time
    // includes reading the stream.
    parseCatalogue(input);
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
    input.close();
    const std::size_t heapBytes = heapInUse() - heapBefore;

    const Census census = takeCensus();
    struct rusage usage
    {};
    // ru_maxrss is a high-water mark in KiB on Linux, covering the whole process and not just the
    // catalogue.
    getrusage(RUSAGE_SELF, &usage);
    // 1,000,000 heap bytes with 200,000 of names over 10,000 entries give 80; an empty catalogue
    // gives 0 instead of dividing by zero.
    const double perEntry =
        census.entries == 0 ? 0.0
                            : static_cast<double>(heapBytes - census.nameBytes) / static_cast<double>(census.entries);
    std::cout << "parse_seconds " << elapsed.count() << '\n'
              << "entries " << census.entries << '\n'
              << "name_bytes " << census.nameBytes << '\n'
              << "heap_bytes " << heapBytes << '\n'
              << "bytes_per_entry_beyond_names " << perEntry << '\n'
              << "peak_rss_kib " << usage.ru_maxrss << '\n';
    return 0;
}
