#pragma once

#include "catalogue/Catalogue.h"
#include "catalogue/ListingLine.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// The listings that are catalogues, and how one line of each splits into its parts. Shared by the
// listing parser and the archiver's reader of block-numbered catalogues, so that both read every line
// alike. Pure functions of the text: nothing here reads a file or allocates on the way of a line.
//
// The layouts, each shown with a regular file (the archiver's lines end in "\r\n", the others in "\n";
// either reads):
//
//   archiverPlain          -rw-r--r-- 1 user group 1234 2024-01-01 12:00 src/a.c            TAR.EXE -t
//   archiverBlockNumbered  blk 17 -rw-r--r-- 1 user group 1234 2024-01-01 12:00 src/a.c     TAR.EXE -t -R
//   gnuTar                 -rw-r--r-- user/group      1234 2024-01-01 12:00 src/a.c          tar -tv, tar -cvv
//   gnuTarBlockNumbered    block 17: -rw-r--r-- user/group  1234 2024-01-01 12:00 src/a.c   tar -tvR, tar -cvvR
//   bsdtar                 -rw-r--r--  0 user   group    1234 Jan  1 12:00 src/a.c          bsdtar -tv
//                          -rw-r--r--  0 user   group    1234 Jan  1  2024 src/a.c          (the year form)
//
// Words are separated by runs of blanks, tabs, line feeds, vertical tabs, form feeds and carriage
// returns (catalogue/ListingLine.h, which also holds maxListingLineLength: a longer line is no catalogue
// line). The first word of a member line, after the block words, is its mode: ten characters (an
// eleventh of "+.*@" marks access lists or extended attributes), whose first is the type: '-' regular
// file, 'd' directory, 'l' symbolic link, 'h' hard link, 'p' named pipe, 'c' and 'b' character and
// block device, 's' socket. A device's size word is "major,minor". A symbolic link's name is followed by
// " -> target", a hard link's by " link to target".
//
// Where the name begins: in the archiver's layouts at the start of its word (the word after the time),
// so the separators before it are no part of it; in GNU tar's and bsdtar's layouts one blank after the
// time word, so a name may begin with blanks.
//
// Escapes: the archiver writes names with catalogue/NameEscape.h's escapes; GNU tar (its default
// --quoting-style=escape) and bsdtar write C escapes, \\ \a \b \f \n \r \t \v and \ooo, the latter for
// every byte that the listing's locale cannot print (in the C locale every byte of 128 and more, in a
// UTF-8 locale the bytes that are no valid UTF-8). decodedListingName undoes either.

enum class CatalogueLayout : std::uint8_t {
    archiverPlain,
    archiverBlockNumbered,
    gnuTar,
    gnuTarBlockNumbered,
    bsdtar,
};

// Whether the layout's lines begin with the member's block number.
constexpr bool hasBlockNumbers(CatalogueLayout layout) noexcept
{
    return layout == CatalogueLayout::archiverBlockNumbered || layout == CatalogueLayout::gnuTarBlockNumbered;
}

// How many non-empty lines at the start of a file are looked at to find its layout.
inline constexpr std::size_t layoutDetectionLines = 8;

// The layout that one line is a member line of, or nothing. Stricter than splitListingLine: the mode
// word must be a type and nine permission characters ("-rwxsStT"), the word after it GNU tar's
// "owner/group" or bsdtar's count of links, and the date words must read as a date and a time of that
// layout. GNU tar's "block N: ** Block of NULs **" and "block N: ** End of File **" tell its
// block-numbered layout too, so that the listing of an empty archive is an empty catalogue. A contrived
// line may read as two layouts (a GNU tar line whose name begins with a date and a
// time reads as the archiver's plain one too); it takes the first of: the block-numbered layouts, GNU
// tar's, the archiver's plain one, bsdtar's. A reader takes the layout of the first line, among the first
// layoutDetectionLines non-empty ones, that has one, and keeps it for the whole file; a file where none
// has one is no catalogue. So a catalogue may begin with a line or two of anything, a title for one.
std::optional<CatalogueLayout> layoutOfLine(std::string_view line) noexcept;

// What a line of a given layout is.
enum class LineFit : std::uint8_t {
    member, // a member of the archive: one of the eight types above
    record, // a line of the layout that is no member to file: a member of a type that TAR.EXE and GNU
            // tar do not know ('?'), GNU tar's volume label ('V'), continuation of a multi-volume
            // member ('M'), old name list ('N'), long-name records ('L', 'K'), and its
            // "block N: ** Block of NULs **" and "block N: ** End of File **"
    none,   // the line fits the layout nowhere: too few words, a mode word of another length or an
            // unknown type, no block number where the layout wants one
};

// One line split into its parts. The views point into the line.
struct ListingLine
{
    LineFit fit = LineFit::none;
    char type = ' '; // the mode word's first character; ' ' where there is none
    // The block number of a block-numbered layout; 0 in the other layouts.
    std::uint64_t block = 0;
    // Archiver layouts: the separators before the first word, which the listing parser keeps in front
    // of the name, as it always has. Empty in the other layouts.
    std::string_view leading;
    // From the name to the end of the line, a link's separator and target included. A name may hold
    // " -> " or " link to " itself (GNU tar and bsdtar write both as they are, the archiver writes inner
    // blanks as they are too), so a reader that can check the archive tries every split of this text.
    std::string_view nameText;
    // nameText split at the first " -> " of a symbolic link's line or the first " link to " of a hard
    // link's: the name before it and the target after it, both still escaped. For other types, or
    // where the separator is missing, the name is the whole nameText and the target empty.
    std::string_view name;
    std::string_view linkTarget;
    // The size word ("1234", or a device's "major,minor") and the date words: in the archiver's and GNU
    // tar's layouts the date and the time ("2024-01-01", "12:00"), dateWords[2] empty; in bsdtar's the
    // month, the day and the time or the year ("Jan", "1", "12:00" or "2024").
    std::string_view sizeWord;
    std::string_view dateWords[3];
};

// Splits a line of `layout`. A line with fit none has every other field empty; a record line has its
// block number, and where it has a mode word ('V' and the like) its type and words as a member has.
// Runs for every line of a catalogue: one pass over the words before the name, and a search for the
// link separator on link lines only.
ListingLine splitListingLine(std::string_view line, CatalogueLayout layout) noexcept;

// The kind of a member's type letter, nothing for 'd' (a directory is no file) and for other letters.
std::optional<EntryKind> entryKindOfType(char type) noexcept;

// The size and time of a member line, its kind from the type (a directory's kind stays regularFile).
// Damaged or missing words are unknown; a device's size is 0. bsdtar shows the time without the year for
// a time within half a year of the listing's making; `listedAround` is when that was, as the wall clock
// of the catalogue's machine shows it, and the year taken is the one that puts the date nearest to it.
EntryDetails listingEntryDetails(const ListingLine &line, CatalogueLayout layout,
                                 WallClockSeconds listedAround) noexcept;

// A name or link target decoded with its layout's escapes, in `buffer` when it holds a backslash. Where
// the decoding fails (an escape that the layout does not write), the text as it stands: its
// backslashes are then most likely its own.
std::string_view decodedListingName(std::string_view text, CatalogueLayout layout, std::string &buffer);
