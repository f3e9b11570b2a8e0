#pragma once

#include "catalogue/Catalogue.h"
#include "catalogue/CatalogueReadLimit.h"
#include "catalogue/ListingFormat.h"

#include <cstddef>
#include <functional>
#include <istream>
#include <string>
#include <vector>

// Reads a catalogue file, an archiver's listing of an archive, into catalogueRoot, adding to what it
// holds, and then sets every directory's total size (computeDirectoryTotals). The listings that are
// catalogues, their layouts and how a line splits are in catalogue/ListingFormat.h: TAR.EXE's plain and
// block-numbered listings, GNU tar's -tv and -tvR (or -cvv and -cvvR) and bsdtar's -tv.
//
// The layout is that of the first line, among the first layoutDetectionLines that are not blank, which
// is a member line of a layout; it holds for the whole file. A file where none is, an empty file among
// them, is no catalogue: it is not read further, catalogueRoot stays as it was and beforeFiling does
// not run. Nor is a file with a zero byte in a line before that first member line: a binary file, an
// archive or a program, even one that holds a listing further on.
//
// Every member line is filed: a directory ('d') as a directory, every other kind (regular file, symbolic
// and hard link, named pipe, device, socket) as an entry of its directory with its kind, size and time,
// a link with its target. A directory keeps the time of its line (catalogue/ListingDetails.h). A line of
// the layout that is no member to file (a member of an unknown type '?', a volume label, GNU tar's
// "** Block of NULs **") is read past; a line that fits the layout nowhere, one over 1 MiB among them,
// is read past and counted in skippedLines. Blank lines are neither. A non-directory whose name ends in
// "/" is ignored.
//
// Names and link targets are decoded with their layout's escapes; when the decoding fails, the text is
// filed as it stands in the file, undecoded: an escape that the layout does not write shows that the
// name was not written with these escapes, so its backslashes are most likely its own. In the
// archiver's layouts, whatever separators stood before the line's first word stay in front of the
// name, as they always have. A zero byte is an ordinary byte of a name.
//
// What a read gives its caller.
struct CatalogueReading
{
    bool isCatalogue = false;
    // Lines of a catalogue that fit its layout nowhere and were read past.
    std::size_t skippedLines = 0;
    // The layout of a catalogue's lines.
    CatalogueLayout layout = CatalogueLayout::archiverPlain;
};

// A directory that the read has left: one of the path filed last that the next member line does
// not lie in. A listing names the members below a directory together, so what it holds is
// complete unless the listing comes back to it.
struct LeftDirectory
{
    std::string path; // "src/lib/"
    CatalogueDirectory directory;
};

// Takes the directories that a read leaves, each out of catalogueRoot with everything below it
// and its totals set, so that they can be shown while the read goes on: the read never touches a
// directory again once it is kept. When the read has filed its last line it asks for them back
// and files them in again (refileDirectory), so that catalogueRoot ends as a read without a
// keeper leaves it.
class LeftDirectoryKeeper
{
public:
    // A directory left with fewer entries than this at any depth below it stays where it is and
    // goes with the directory above it, so that a keeper that shows them need not take each small
    // directory apart; a top-level directory is kept whatever it holds.
    explicit LeftDirectoryKeeper(std::size_t fewestEntries = 0) : fewestEntries(fewestEntries) {}
    virtual ~LeftDirectoryKeeper() = default;
    const std::size_t fewestEntries;

    // On the reading thread, in the order the read leaves them.
    virtual void keep(LeftDirectory &&left) = 0;
    // Every directory kept, in the order kept; on the reading thread.
    virtual std::vector<LeftDirectory> giveBack() = 0;
};

// `beforeFiling`, when given, runs once the input is known to be a catalogue and before its first
// line is filed: the caller empties the catalogue there, or keeps it when the file is none.
//
// A read that looks endless by `limits` (catalogue/CatalogueReadLimit.h) ends there, and the file is
// no catalogue; when beforeFiling has run, catalogueRoot then holds what was filed so far, without
// totals, for the caller to put back what it kept.
//
// With a `keeper`, the directories left go to it as they are left; a read that ends as no
// catalogue does not ask for them back.
CatalogueReading parseCatalogue(std::istream &input, const std::function<void()> &beforeFiling = {},
                                const CatalogueReadLimits &limits = {}, LeftDirectoryKeeper *keeper = nullptr);
