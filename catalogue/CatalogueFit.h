#pragma once

#include "catalogue/ListingFormat.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <istream>
#include <optional>
#include <string>
#include <vector>

// Whether a block-numbered catalogue belongs to an uncompressed tar archive, told from a handful
// of the archive's headers: those at the blocks of the catalogue's first and last member and of
// a few spread between them, whose names must be the ones the catalogue gives there.

// A member line of the catalogue: its block and its name, decoded, a directory's ending in "/",
// leading "/" removed as the archivers list them.
struct FitSample
{
    std::uint64_t block = 0;
    std::string name;
};

// Keeps, from the member lines of a catalogue read once from start to end, a set of at most
// `capacity` lines spread evenly over it, and the last line. Memory stays bounded however long
// the catalogue: when the set is full, every other line of it goes and lines are taken half as
// often from then on.
class FitSampler
{
public:
    explicit FitSampler(std::size_t capacity = 64);

    void add(FitSample sample);
    // The first line, up to `middle` lines spread between, and the last; in catalogue order,
    // each once. Empty when no line was added.
    std::vector<FitSample> chosen(std::size_t middle = 3) const;

private:
    std::size_t capacity;
    std::size_t stride = 1;
    std::size_t seen = 0;
    std::vector<FitSample> kept;
    std::optional<FitSample> last;
};

struct FitSamples
{
    CatalogueLayout layout = CatalogueLayout::archiverBlockNumbered;
    std::vector<FitSample> samples;
};

// Reads a catalogue and chooses the lines to check (FitSampler::chosen). The layout is found as
// the listing parser finds it (catalogue/ListingParser.h); nothing for a file without one or of a
// layout without block numbers. Link lines are passed over: their names and targets split in more
// than one way, which only the archive could decide.
std::optional<FitSamples> catalogueFitSamples(std::istream &catalogue);

// Reads `length` bytes of the archive at byte `offset`: fewer at the archive's end, none past it.
using ArchiveBytesReader = std::function<std::string(std::uint64_t offset, std::size_t length)>;

struct CatalogueFit
{
    enum class Verdict {
        fits,   // every line checked names the member at its block
        misfit, // a line does not: see block, expected and found
        unsure, // no line could be checked (names the headers cannot tell, extensions unknown here)
    };
    Verdict verdict = Verdict::unsure;
    std::uint64_t block = 0;
    std::string expected;
    // The name of the member at the block; empty when the block holds no tar header.
    std::string found;
};

// Reads the headers at the samples' blocks and compares their names. A member's name is that of a
// pax extended header's path record or a GNU long-name header before its own header, otherwise
// its header's name (with the POSIX prefix); in TAR.EXE's listing the block is the member's first
// header, an extension's. In GNU tar's listing the block may be the member's own header after its
// extensions, whose name field holds a shortened name: a full name field there cannot be told and
// is passed over. A base-256 size, an extension over 1 MiB or a run of more than eight extension
// headers cannot be told either.
CatalogueFit checkCatalogueFit(const FitSamples &samples, const ArchiveBytesReader &read);
