#pragma once

#include "tools/tar/Reporter.h"
#include "tools/tar/core/BlockCatalogue.h"
#include "tools/tar/core/NameList.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// Finds, from a block-numbered catalogue, where the selected members' headers lie in an archive, so
// that a run can seek straight to them. That needs an uncompressed tar in a regular file and a
// catalogue that describes it as far as the seek can tell:
// - each run of selected lines is read header by header, from the line before it (or the archive's
//   start) to the line after it (or the archive's end), and every member must lie at the block and
//   carry the name that its line gives: a member added, replaced or repeated next to the selection
//   shows there. In TAR.EXE's listing the block is the member's first header; in GNU tar's it is one
//   of the member's headers, which GNU tar numbers after the extension headers in some cases, so
//   reading starts at the first of the extension headers that end at the block of the line before;
// - the catalogue's last member must be followed by the archive's end, and the file must hold its
//   data: an archive cut short is read through, which tells of the cut as it does without -D;
// - no line may give a hard link whose header stores a size: such an archive is read through too;
// - every listed name must select a member of the catalogue, which cannot tell that a name is missing
//   from the archive.
// Otherwise the result is empty and the run reads the whole archive, with the same outcome. Headers
// further from the selection are not read, which is what makes the seek fast: for them the catalogue
// is trusted to hold no selected member.
class CatalogueSeek
{
public:
    CatalogueSeek(int archiveFd, const NameList &names, Reporter &reporter);

    // Byte offsets of the selected members' first headers, ascending; empty to read everything.
    std::optional<std::vector<std::int64_t>> plan(const std::string &cataloguePath);

private:
    // The lines that a check reads, and what it finds.
    struct Check
    {
        NameList &catalogued;                   // records the names of the members whose headers were read
        std::uint64_t misfitBlock = 0;          // the block of the line that does not fit
        std::vector<std::int64_t> firstHeaders; // the byte offsets of the members read, in order
        // The archive is to be read through without a word about the catalogue: the file ends inside
        // a member that a line gives (reading through tells of the cut in its own words), or a line
        // gives a hard link whose header stores a size, which libarchive takes or ignores by the
        // headers before it in the archive, so that only reading through reads it as reading through.
        bool readThrough = false;
    };

    // Appends the offsets of the run's members to offsets.
    bool runFits(const BlockCatalogue &catalogue, const CatalogueRun &run, Check &check,
                 std::vector<std::int64_t> &offsets);
    // Reads the headers from the byte offset `start` on and checks that they are those of the lines,
    // in order and at their blocks, and with `thenEnd` that the archive ends after them; appends the
    // offsets of the members' first headers to check.firstHeaders.
    bool linesFit(CatalogueLayout layout, std::int64_t start, const std::vector<const CatalogueMember *> &lines,
                  bool thenEnd, Check &check);
    // Whether the line's block numbers the member whose headers begin at the byte offset `first` and
    // whose data begins at `data`: its first header in TAR.EXE's listing, any of its headers in GNU
    // tar's (not an extension header's body).
    bool numbersMember(CatalogueLayout layout, const CatalogueMember &line, std::int64_t first, std::int64_t data);
    // The byte offset where reading the line's member starts: its block, or in GNU tar's listing the
    // first of the extension headers that end there.
    std::int64_t memberStart(CatalogueLayout layout, const CatalogueMember &line);
    // Whether the member's last header, which ends where its data begins, stores a size.
    bool hardLinkSizeStored(std::int64_t data);
    void fallBack(const std::string &cataloguePath, const std::string &reason);

    int archiveFd;
    const NameList &names;
    Reporter &reporter;
};

// A member's name as a catalogue line gives it: leading "/" removed, a directory ending in "/".
std::string catalogueName(const char *storedName, bool directory);
