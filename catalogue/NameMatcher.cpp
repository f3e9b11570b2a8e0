#include "catalogue/NameMatcher.h"

#include <array>
#include <cstddef>
#include <locale.h>
#include <wctype.h>

namespace {

// A byte that is no part of a valid UTF-8 character stands for itself above every code point.
constexpr char32_t strayByteBase = 0x110000;

constexpr std::array<unsigned char, 128> asciiFolds = [] {
    std::array<unsigned char, 128> folds{};
    for (unsigned c = 0; c < folds.size(); ++c)
        folds[c] = static_cast<unsigned char>(c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c);
    return folds;
}();

// The C.UTF-8 locale's character classes, which hold Unicode's case mappings whatever locale the
// program runs in; null when the system lacks it, and then only ASCII letters fold.
locale_t unicodeLocale() noexcept
{
    static const locale_t locale = newlocale(LC_CTYPE_MASK, "C.UTF-8", locale_t{});
    return locale;
}

char32_t foldCodePoint(char32_t c) noexcept
{
    const locale_t locale = unicodeLocale();
    if (locale == locale_t{})
        return c;
    return static_cast<char32_t>(towlower_l(towupper_l(static_cast<wint_t>(c), locale), locale));
}

bool isContinuation(unsigned char byte) noexcept
{
    return (byte & 0xC0) == 0x80;
}

struct Character
{
    char32_t folded;
    std::size_t length; // in bytes
};

// The UTF-8 character that starts with a byte from 0x80 up at `at`, or that byte alone when it
// starts no valid character: no overlong forms, no surrogates, nothing beyond U+10FFFF. Kept out
// of line, so that the loops over ASCII names stay tight.
[[gnu::noinline]] Character decodeAndFold(std::string_view text, std::size_t at) noexcept
{
    const auto lead = static_cast<unsigned char>(text[at]);
    const Character stray{strayByteBase + lead, 1};
    std::size_t length = 0;
    char32_t c = 0;
    char32_t least = 0;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        c = lead & 0x1F;
        least = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        c = lead & 0x0F;
        least = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        c = lead & 0x07;
        least = 0x10000;
    } else {
        return stray;
    }
    if (text.size() - at < length)
        return stray;
    for (std::size_t i = 1; i < length; ++i) {
        const auto byte = static_cast<unsigned char>(text[at + i]);
        if (!isContinuation(byte))
            return stray;
        c = (c << 6) | (byte & 0x3F);
    }
    if (c < least || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
        return stray;
    return {foldCodePoint(c), length};
}

// What a walk over a name found; a walk that reads ASCII alone gives up at the first other byte.
enum class Outcome { no, yes, notAscii };

// How a name is read character by character: first a byte at a time through a table, which does
// for the names of ASCII alone that most names are; a name with any other byte then again as UTF-8.
// A walk that never met such a byte gives the answer that the UTF-8 walk would: an ASCII byte is a
// character of its own, and both walks look at the same places up to the first other byte.
struct AsciiName
{
    static constexpr bool givesUp = true;
    // Above every code point and every byte standing for itself.
    static constexpr char32_t otherByte = strayByteBase + 0x100;

    static Character at(std::string_view name, std::size_t at) noexcept
    {
        const auto byte = static_cast<unsigned char>(name[at]);
        return {byte < 0x80 ? asciiFolds[byte] : otherByte, 1};
    }
};

struct Utf8Name
{
    static constexpr bool givesUp = false;
    static constexpr char32_t otherByte = 0;

    static Character at(std::string_view name, std::size_t at) noexcept
    {
        const auto byte = static_cast<unsigned char>(name[at]);
        if (byte < 0x80)
            return {asciiFolds[byte], 1};
        return decodeAndFold(name, at);
    }
};

template <class Name>
bool givesUpAt(const Character &character) noexcept
{
    return Name::givesUp && character.folded == Name::otherByte;
}

template <class Name>
Outcome holdsPiece(std::u32string_view piece, std::string_view name) noexcept
{
    const std::size_t length = piece.size();
    if (length == 0)
        return Outcome::yes;
    const char32_t first = piece.front();
    // Every character takes a byte at least: fewer bytes left than characters wanted cannot hold it.
    for (std::size_t start = 0; name.size() - start >= length;) {
        const Character head = Name::at(name, start);
        if (givesUpAt<Name>(head))
            return Outcome::notAscii;
        start += head.length;
        if (head.folded != first)
            continue;
        std::size_t i = 1;
        for (std::size_t at = start; i < length && at < name.size(); ++i) {
            const Character next = Name::at(name, at);
            if (givesUpAt<Name>(next))
                return Outcome::notAscii;
            if (next.folded != piece[i])
                break;
            at += next.length;
        }
        if (i == length)
            return Outcome::yes;
    }
    return Outcome::no;
}

template <class Name>
Outcome matchesPattern(std::u32string_view pattern, std::string_view name) noexcept
{
    // The usual walk with one way back: on a mismatch after a "*", that "*" takes one character
    // more. Only the last "*" needs remembering, which keeps the walk linear in practice and free of
    // recursion. A character is read only where the pattern wants one.
    std::size_t p = 0;
    std::size_t n = 0;
    std::size_t starAt = std::u32string_view::npos;
    std::size_t resumeAt = 0;
    while (n < name.size()) {
        if (p < pattern.size()) {
            const char32_t want = pattern[p];
            if (want == U'*') {
                starAt = p++;
                resumeAt = n;
                continue;
            }
            const Character next = Name::at(name, n);
            if (want == next.folded || want == U'?') {
                if (givesUpAt<Name>(next))
                    return Outcome::notAscii;
                ++p;
                n += next.length;
                continue;
            }
            if (givesUpAt<Name>(next))
                return Outcome::notAscii;
        }
        if (starAt == std::u32string_view::npos)
            return Outcome::no;
        p = starAt + 1;
        resumeAt += Name::at(name, resumeAt).length;
        n = resumeAt;
    }
    while (p < pattern.size() && pattern[p] == U'*')
        ++p;
    return p == pattern.size() ? Outcome::yes : Outcome::no;
}

template <class Name>
Outcome walk(bool pattern, std::u32string_view text, std::string_view name) noexcept
{
    return pattern ? matchesPattern<Name>(text, name) : holdsPiece<Name>(text, name);
}

} // namespace

NameMatcher::NameMatcher(std::string_view text) : pattern(text.find_first_of("*?") != std::string_view::npos)
{
    for (std::size_t at = 0; at < text.size();) {
        const Character character = Utf8Name::at(text, at);
        folded.push_back(character.folded);
        at += character.length;
    }
}

bool NameMatcher::matches(std::string_view name) const noexcept
{
    Outcome outcome = walk<AsciiName>(pattern, folded, name);
    if (outcome == Outcome::notAscii)
        outcome = walk<Utf8Name>(pattern, folded, name);
    return outcome == Outcome::yes;
}
