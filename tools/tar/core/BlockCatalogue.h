#pragma once

#include <cstddef>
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

// A stretch of consecutive kept lines, with the lines just around it. A seek reads those two headers
// too: a stale catalogue shows there first, where the archive now holds another member.
struct CatalogueRun
{
    std::size_t first = 0;                 // index in members of the stretch's first member
    std::size_t count = 0;                 // how many members it holds
    std::optional<CatalogueMember> before; // the line just before it; empty at the file's start
    std::optional<CatalogueMember> after;  // the line just after it; empty at the file's end
};

struct BlockCatalogue
{
    std::vector<CatalogueMember> members; // the members kept, in ascending block order
    std::vector<CatalogueRun> runs;       // the kept members in stretches of consecutive lines
    std::optional<CatalogueMember> last;  // the file's last member, kept or not; empty for an empty file
};

struct BlockCatalogueResult
{
    std::optional<BlockCatalogue> catalogue; // empty when the file cannot serve for seeking
    bool blockNumbered = false;              // the file starts with "blk "
    std::string problem;                     // why a block-numbered file cannot serve
};

// Reads a catalogue for seeking, keeping the members for which keep returns true (all without it) and
// the runs they form. Lines are split as the listing parser splits them (catalogue/ListingLine.h,
// catalogue/LineReader.h). A file in the plain layout gives no catalogue and no problem. Lines longer
// than maxListingLineLength, a missing or bad block number, blocks out of ascending order or a line
// without a name make the whole file unusable, with the reason in problem.
BlockCatalogueResult readBlockCatalogue(std::istream &in,
                                        const std::function<bool(const CatalogueMember &)> &keep = {});
