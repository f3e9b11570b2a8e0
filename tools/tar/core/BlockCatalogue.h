#pragma once

#include <cstdint>
#include <functional>
#include <istream>
#include <optional>
#include <string>
#include <vector>

// One line of a block-numbered catalogue: where the member's first header lies and what it may be
// called. A link's line reads "name -> target" or "name link to target", and a name may hold those
// words itself, so every split is a candidate; the archive's header decides.
struct CatalogueMember
{
    std::uint64_t block = 0;
    char type = '?';
    std::vector<std::string> names; // decoded, a directory's trailing "/" kept
};

struct BlockCatalogue
{
    std::vector<CatalogueMember> members; // the members kept, in ascending block order
    std::optional<CatalogueMember> last;  // the file's last member, kept or not; empty for an empty file
};

struct BlockCatalogueResult
{
    std::optional<BlockCatalogue> catalogue; // empty when the file cannot serve for seeking
    bool blockNumbered = false;              // the file starts with "blk "
    std::string problem;                     // why a block-numbered file cannot serve
};

// Reads a catalogue for seeking, keeping the members for which keep returns true (all without it).
// Lines are split as the listing parser splits them (catalogue/ListingLine.h, catalogue/LineReader.h). A
// file in the plain layout gives no catalogue and no problem. Lines longer than maxListingLineLength, a
// missing or bad block number, blocks out of ascending order or a line without a name make the whole
// file unusable, with the reason in problem.
BlockCatalogueResult readBlockCatalogue(std::istream &in,
                                        const std::function<bool(const CatalogueMember &)> &keep = {});
