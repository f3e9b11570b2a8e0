#pragma once

#include <string>
#include <string_view>

// What the user searches the catalogue for, matched against one name at a time without regard to
// case: a finding aid, never a way to tell names apart. Names are read as UTF-8, character by
// character, and each character is folded by Unicode's simple case mappings (to upper case and
// back to lower case), so that "été" finds "Été 2023", "σ" finds "Σ" and "ς", and "ß" finds "ẞ";
// a fold that would change the number of characters ("ß" and "SS") is none. A byte that is no
// part of a valid UTF-8 character is a character of its own, which matches only that same byte.
//
// A text without "*" or "?" is a piece: it matches every name that holds it anywhere. A text with
// either is a pattern for the whole name: "*" stands for any run of characters, also none, "?"
// for exactly one character; "*.c" matches "main.c" but not "main.cpp". Matching allocates nothing,
// and a name of ASCII alone is read a byte at a time through a table.
class NameMatcher
{
public:
    explicit NameMatcher(std::string_view text);

    bool isPattern() const { return pattern; }
    bool matches(std::string_view name) const noexcept;

private:
    std::u32string folded; // the text, one folded character each
    bool pattern;
};
