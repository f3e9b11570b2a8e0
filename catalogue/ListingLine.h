#pragma once

#include <cstddef>
#include <span>
#include <string_view>

// The words of a catalogue line, and where TAR.EXE's own two layouts put them. The layouts of every
// listing that is a catalogue, and the split of a line into its parts, are in catalogue/ListingFormat.h,
// which builds on these.
//
// Words are separated by blanks, tabs, line feeds, vertical tabs, form feeds and carriage returns. In
// TAR.EXE's block-numbered lines ("blk 17 -rw-r--r-- ...") the type is the first character of word 3
// and the name begins at word 10; a plain line lacks the first two words. A name runs to the end of the
// line, blanks included.

// Word 1 of every block-numbered line, and the first bytes of a block-numbered file.
inline constexpr std::string_view blockNumberedWord = "blk";
inline constexpr std::string_view blockNumberedPrefix = "blk ";
static_assert(blockNumberedPrefix.starts_with(blockNumberedWord));

// A longer line is no catalogue line.
inline constexpr std::size_t maxListingLineLength = 1 << 20;

// Where a layout finds the entry type and the name: the numbers of the words, counted from 1. The
// size, the date and the time are the three words before the name.
struct ListingLayout
{
    std::size_t typeWord;
    std::size_t nameWord;

    constexpr std::size_t sizeWord() const { return nameWord - 3; }
    constexpr std::size_t dateWord() const { return nameWord - 2; }
    constexpr std::size_t timeWord() const { return nameWord - 1; }
};

inline constexpr ListingLayout blockNumberedLayout{3, 10};
inline constexpr ListingLayout plainLayout{1, 8};
static_assert(blockNumberedLayout.sizeWord() > blockNumberedLayout.typeWord);
static_assert(plainLayout.sizeWord() > plainLayout.typeWord);

constexpr bool isListingSeparator(char c) noexcept
{
    return c == ' ' || (c >= '\t' && c <= '\r');
}

constexpr std::size_t skipListingSeparators(std::string_view line, std::size_t position) noexcept
{
    while (position < line.size() && isListingSeparator(line[position]))
        ++position;
    return position;
}

constexpr std::size_t skipListingWord(std::string_view line, std::size_t position) noexcept
{
    while (position < line.size() && !isListingSeparator(line[position]))
        ++position;
    return position;
}

// Fills starts with the positions of the line's first words, as many as it holds or the line has, and
// returns how many it found. Inline, as it runs for every line of a catalogue.
constexpr std::size_t findWordStarts(std::string_view line, std::span<std::size_t> starts) noexcept
{
    std::size_t found = 0;
    std::size_t position = skipListingSeparators(line, 0);
    while (found < starts.size() && position < line.size()) {
        starts[found++] = position;
        // The last word asked for is not scanned: it is where a name begins, which can be long.
        if (found < starts.size())
            position = skipListingSeparators(line, skipListingWord(line, position));
    }
    return found;
}

// The word that begins at start.
constexpr std::string_view wordAt(std::string_view line, std::size_t start) noexcept
{
    return line.substr(start, skipListingWord(line, start) - start);
}
