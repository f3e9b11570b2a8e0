/*
 * Locates words by alternately skipping separators and other characters, keeping only each start;
 * a word's end is scanned for again on demand.
 */
#include "catalogue/ListingLine.h"

namespace {

std::size_t skipSeparators(std::string_view line, std::size_t position) noexcept
{
    while (position < line.size() && isListingSeparator(line[position]))
        ++position;
    return position;
}

std::size_t skipWord(std::string_view line, std::size_t position) noexcept
{
    while (position < line.size() && !isListingSeparator(line[position]))
        ++position;
    return position;
}

} // namespace

// Slots past the returned count keep their old values: "blk 17" with three slots stores 0 and 4
// and returns 2.
std::size_t findWordStarts(std::string_view line, std::span<std::size_t> starts) noexcept
{
    std::size_t found = 0;
    for (std::size_t position = skipSeparators(line, 0); found < starts.size() && position < line.size();
         position = skipSeparators(line, skipWord(line, position)))
        starts[found++] = position;
    return found;
}

std::string_view wordAt(std::string_view line, std::size_t start) noexcept
{
    // A start equal to the line's size gives an empty word; a larger one makes substr throw, which
    // ends the program under noexcept.
    return line.substr(start, skipWord(line, start) - start);
}
