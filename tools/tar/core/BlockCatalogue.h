#pragma once

#include "catalogue/ListingFormat.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <istream>
#include <optional>
#include <string>
#include <vector>

// One line of a block-numbered catalogue: the block of one of the member's headers and what it may be
// called. TAR.EXE's own listing (-t -R) numbers the member's first header, an extension header where it
// has one; GNU tar's (-tvR, -cvvR) may number a later one of the member's headers: its own header
// after a pax extended header ("tar -tvR"), or the header after a long link target's ("tar -cvvR").
// A link's line reads "name -> target" or "name link to target", and a name may hold those words
// itself, so every split is a candidate; the archive's header decides.
struct CatalogueMember
{
    std::uint64_t block = 0;
    char type = '?';
    std::vector<std::string> names; // decoded; a directory's ends in "/"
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
    CatalogueLayout layout = CatalogueLayout::archiverBlockNumbered;
    std::vector<CatalogueMember> members; // the members kept, in ascending block order
    std::vector<CatalogueRun> runs;       // the kept members in stretches of consecutive lines
    std::optional<CatalogueMember> last;  // the file's last member, kept or not; empty for an empty file
};

struct BlockCatalogueResult
{
    std::optional<BlockCatalogue> catalogue; // empty when the file cannot serve for seeking
    bool blockNumbered = false;              // a block-numbered layout, or a file that starts like one
    std::string problem;                     // why a block-numbered file cannot serve
};

// Reads a catalogue for seeking, keeping the members for which keep returns true (all without it) and
// the runs they form. The layout is found and every line split as in the listing parser
// (catalogue/ListingFormat.h, catalogue/LineReader.h): TAR.EXE's "blk N" lines and GNU tar's
// "block N:" lines serve, with lines of no layout before the first one skipped as a title (a file
// that begins with "blk " or "block " has none: its first word gives the layout), and GNU tar's lines
// that are no member ("** Block of NULs **", a volume label) passed over. A file of a
// layout without block numbers gives no catalogue and no problem. Lines longer than
// maxListingLineLength, a line that does not fit the layout, a block number beyond what an offset
// holds, blocks out of ascending order or a link line without its target make the whole file
// unusable, with the reason in problem.
BlockCatalogueResult readBlockCatalogue(std::istream &in,
                                        const std::function<bool(const CatalogueMember &)> &keep = {});
