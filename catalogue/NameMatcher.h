#pragma once

#include <string>
#include <string_view>

// What the user searches the catalogue for, matched against one name at a time, letters folded as the
// catalogue's name order folds them (a to z as A to Z, every other byte as it is).
//
// A text without "*" or "?" is a piece: it matches every name that holds it anywhere. A text with
// either is a pattern for the whole name: "*" stands for any run of bytes, also none, "?" for exactly
// one byte; "*.c" matches "main.c" but not "main.cpp". Matching allocates nothing.
class NameMatcher
{
public:
    explicit NameMatcher(std::string_view text);

    bool isPattern() const { return pattern; }
    bool matches(std::string_view name) const noexcept;

private:
    bool holdsPiece(std::string_view name) const noexcept;
    bool matchesPattern(std::string_view name) const noexcept;

    std::string folded; // the text with its letters folded
    bool pattern;
};
