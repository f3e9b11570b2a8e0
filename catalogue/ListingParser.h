#pragma once

#include <cstddef>
#include <functional>
#include <istream>

// Reads a catalogue file, the archiver's listing of an archive, into catalogueRoot, adding to what it
// holds, and then sets every directory's total size (computeDirectoryTotals). Only directory lines
// (type "d") and regular-file lines (type "-") count; every other line is read past. A file keeps the
// size and the time of its line, a directory the time (catalogue/ListingDetails.h).
//
// The first line chooses the layout for the whole file (catalogue/ListingLine.h). When it begins with
// "blk ", every line is block-numbered, "blk 17 -rw-r--r-- 1 user group 1234 2024-01-01 12:00 src/a.c":
// the type is the first character of word 3 and the name begins at word 10. Otherwise every line is
// plain, the same without its first two words: the type is the first character of word 1 and the name
// begins at word 8. Words are separated by blanks, tabs, line feeds, vertical tabs, form feeds and
// carriage returns; the name runs to the end of the line, blanks included, and whatever stood before
// word 1 stays in front of it.
//
// Lines are read whole, however long; a line over 1 MiB is skipped. A line without a name word fits
// neither layout and is ignored, as is a regular-file line whose name ends in "/". A name holding a
// backslash is decoded with unquoteName; when the decoding fails, the name is filed as it stands in the
// file, undecoded: an escape that the decoder does not know shows that the name was not written with
// these escapes, so its backslashes are most likely its own. A zero byte is an ordinary byte of a name.
//
// What a read gives its caller. A file whose first lines fit no layout is no catalogue: it is not read
// further, and catalogueRoot stays as it was.
struct CatalogueReading
{
    bool isCatalogue = false;
    // Lines of a catalogue that fit its layout nowhere and were read past.
    std::size_t skippedLines = 0;
};

// `beforeFiling`, when given, runs once the input is known to be a catalogue and before its first
// line is filed: the caller empties the catalogue there, or keeps it when the file is none.
CatalogueReading parseCatalogue(std::istream &input, const std::function<void()> &beforeFiling = {});
