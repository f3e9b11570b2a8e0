/*
 * Writes names as text with backslash escapes, driven by a table indexed by byte value. The public
 * functions share one loop, which copies runs of plain bytes whole and is told only which blanks
 * to escape. The appending ones leave what the string already holds in place.
 */
#include "tools/tar/core/NameEscape.h"

#include <array>

namespace {

// How each byte is written: 0 as it is, 1 as a two-character escape, 2 as three octal digits.
constexpr std::array<unsigned char, 256> escapeKinds = [] {
    std::array<unsigned char, 256> kinds{};
    for (int c = 0; c < 0x20; ++c)
        kinds[c] = 2;
    // Must follow the loop above, which has set line feed, tab and others of these to 2.
    for (unsigned char c : {'\\', '\n', '\t', '\f', '\b', '\r', '\x7f'})
        kinds[c] = 1;
    return kinds;
}();

char escapeLetter(unsigned char c)
{
    switch (c) {
    case '\\':
        return '\\';
    case '\n':
        return 'n';
    case '\t':
        return 't';
    case '\f':
        return 'f';
    case '\b':
        return 'b';
    case '\r':
        return 'r';
    default:
        return '?';
    }
}

void appendOctal(std::string &out, unsigned char c)
{
    // The digit count is fixed, so a digit that follows in the name stays apart: byte 1 before "7"
    // gives \0017.
    const char digits[4] = {'\\', static_cast<char>('0' + (c >> 6)), static_cast<char>('0' + ((c >> 3) & 7)),
                            static_cast<char>('0' + (c & 7))};
    out.append(digits, 4);
}

void appendEscaped(std::string &out, std::string_view text, bool blanksToo)
{
    std::size_t plainStart = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        // The table leaves blanks at 0 because position matters: " a b" becomes "\040a b" as a
        // name and "\040a\040b" as a word.
        const bool blank = c == ' ' && (blanksToo || i == 0);
        if (escapeKinds[c] == 0 && !blank)
            continue;
        out.append(text.substr(plainStart, i - plainStart));
        if (escapeKinds[c] == 1) {
            out.push_back('\\');
            out.push_back(escapeLetter(c));
        } else {
            appendOctal(out, c);
        }
        plainStart = i + 1;
    }
    out.append(text.substr(plainStart));
}

} // namespace

void appendEscapedName(std::string &out, std::string_view name)
{
    appendEscaped(out, name, false);
}

std::string escapedName(std::string_view name)
{
    std::string out;
    appendEscapedName(out, name);
    return out;
}

void appendEscapedWord(std::string &out, std::string_view word)
{
    appendEscaped(out, word, true);
}
