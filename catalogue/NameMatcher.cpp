#include "catalogue/NameMatcher.h"

#include "catalogue/NameOrder.h"

#include <cstddef>

NameMatcher::NameMatcher(std::string_view text)
    : folded(text), pattern(text.find_first_of("*?") != std::string_view::npos)
{
    for (char &c : folded)
        c = toAsciiUpper(c);
}

bool NameMatcher::matches(std::string_view name) const noexcept
{
    return pattern ? matchesPattern(name) : holdsPiece(name);
}

bool NameMatcher::holdsPiece(std::string_view name) const noexcept
{
    const std::size_t length = folded.size();
    if (length > name.size())
        return false;
    if (length == 0)
        return true;
    const char first = folded.front();
    const std::size_t lastStart = name.size() - length;
    for (std::size_t start = 0; start <= lastStart; ++start) {
        if (toAsciiUpper(name[start]) != first)
            continue;
        std::size_t i = 1;
        while (i < length && toAsciiUpper(name[start + i]) == folded[i])
            ++i;
        if (i == length)
            return true;
    }
    return false;
}

bool NameMatcher::matchesPattern(std::string_view name) const noexcept
{
    // The usual walk with one way back: on a mismatch after a "*", that "*" takes one byte more.
    // Only the last "*" needs remembering, which keeps the walk linear in practice and free of
    // recursion.
    std::size_t p = 0;
    std::size_t n = 0;
    std::size_t starAt = std::string::npos;
    std::size_t resumeAt = 0;
    while (n < name.size()) {
        if (p < folded.size() && folded[p] == '*') {
            starAt = p++;
            resumeAt = n;
        } else if (p < folded.size() && (folded[p] == '?' || folded[p] == toAsciiUpper(name[n]))) {
            ++p;
            ++n;
        } else if (starAt != std::string::npos) {
            p = starAt + 1;
            n = ++resumeAt;
        } else {
            return false;
        }
    }
    while (p < folded.size() && folded[p] == '*')
        ++p;
    return p == folded.size();
}
