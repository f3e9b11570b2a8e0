#pragma once

#include <compare>
#include <string_view>

// The one order of catalogue names and paths. The ASCII letters a to z count as A to Z; every other byte
// compares by its unsigned value, unfolded, so bytes from 0x80 up come after all of ASCII. The first
// differing byte decides; a proper prefix comes before the longer name.
std::weak_ordering compareNames(std::string_view left, std::string_view right) noexcept;

// The case fold of the name order, the same in every locale: a to z become A to Z, every other byte
// stays as it is.
constexpr char toAsciiUpper(char c) noexcept
{
    // Chosen on the unsigned byte, which lets the compiler fold without branches in the name comparison.
    const auto byte = static_cast<unsigned char>(c);
    const unsigned char upper = byte >= 'a' && byte <= 'z' ? static_cast<unsigned char>(byte - ('a' - 'A')) : byte;
    return static_cast<char>(upper);
}

// Whether compareNames finds the two equal; serves names as well as plain texts on either side.
bool namesEqual(std::string_view left, std::string_view right) noexcept;
