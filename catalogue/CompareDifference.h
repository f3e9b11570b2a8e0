#pragma once

#include <optional>
#include <string>
#include <string_view>

// An entry that a compare found different from its file, or missing from the disk: its path as
// the catalogue writes it (decoded, without a "/" at its end) and the archiver's words after
// the name ("Contents differ", "Warning: Cannot stat: No such file or directory").
struct CompareDifference
{
    std::string path;
    std::string words;
};

// Where the words begin in a compare's line "name: Mode differs" (the character after ": "), or
// std::string_view::npos when the line is no such line. A few comparisons of the line's ends.
std::size_t differenceWordsStart(std::string_view line);

// The difference a line of the archiver's output reports: a line of differing member, or the
// archiver's warning that the member's file does not exist; nothing for any other line.
std::optional<CompareDifference> compareDifference(std::string_view line);
