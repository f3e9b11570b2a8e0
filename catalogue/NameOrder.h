#pragma once

#include <compare>
#include <string_view>

// The one order of catalogue names and paths, in which the tree shows them. The ASCII letters a to z
// count as A to Z; every other byte compares by its unsigned value, unfolded, so bytes from 0x80 up
// come after all of ASCII. The first differing byte decides; a proper prefix comes before the longer
// name. Names that fold alike but differ in their bytes ("Budget.ods" and "budget.ods") are two
// names, as they are two files on Linux: their bytes decide between them, so the order is total.
std::strong_ordering compareNames(std::string_view left, std::string_view right) noexcept;

// The case fold of the name order, the same in every locale: a to z become A to Z, every other byte
// stays as it is.
constexpr char toAsciiUpper(char c) noexcept
{
    // Chosen on the unsigned byte, which lets the compiler fold without branches in the name comparison.
    const auto byte = static_cast<unsigned char>(c);
    const unsigned char upper = byte >= 'a' && byte <= 'z' ? static_cast<unsigned char>(byte - ('a' - 'A')) : byte;
    return static_cast<char>(upper);
}

// Whether two names are the same entry: exactly when their bytes are equal.
constexpr bool namesEqual(std::string_view left, std::string_view right) noexcept
{
    return left == right;
}
