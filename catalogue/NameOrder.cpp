#include "catalogue/NameOrder.h"

#include <cstddef>

namespace {

// Bytes compare by their unsigned value.
unsigned char foldedByte(char c) noexcept
{
    return static_cast<unsigned char>(toAsciiUpper(c));
}

// The first position at which the two differ after folding, or npos when one name is a prefix of the
// other.
std::size_t firstDifference(std::string_view left, std::string_view right) noexcept
{
    const std::size_t common = left.size() < right.size() ? left.size() : right.size();
    for (std::size_t i = 0; i < common; ++i) {
        if (left[i] != right[i] && foldedByte(left[i]) != foldedByte(right[i]))
            return i;
    }
    return std::string_view::npos;
}

} // namespace

std::strong_ordering compareNames(std::string_view left, std::string_view right) noexcept
{
    const std::size_t at = firstDifference(left, right);
    if (at != std::string_view::npos)
        return foldedByte(left[at]) <=> foldedByte(right[at]);
    if (left.size() != right.size())
        return left.size() <=> right.size();
    // Equal but for the case of letters: the bytes decide, upper case first as in the fold.
    return left <=> right;
}
