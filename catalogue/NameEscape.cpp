/*
 * Writes names as one line of escaped text and decodes such text again. The archiver's letter list
 * feeds both directions, through one table indexed by the byte to write and one indexed by the
 * letter read, so the two stay in step when the list changes. The C list serves decoding alone.
 * Both public writers go through appendEscaped and differ only in which blanks they escape.
 */
#include "catalogue/NameEscape.h"

#include <array>
#include <cstring>
#include <utility>

namespace {

// The two-character escapes: the letter after the backslash and the byte it stands for.
constexpr std::pair<char, char> letterEscapes[] = {{'\\', '\\'}, {'n', '\n'}, {'t', '\t'},  {'f', '\f'},
                                                   {'b', '\b'},  {'r', '\r'}, {'?', '\x7f'}};

// How each byte is written: 0 as it stands, octalEscape as three octal digits, any other value as the
// letter of its two-character escape.
constexpr char octalEscape = 1;
constexpr std::array<char, 256> escapeOfByte = [] {
    std::array<char, 256> escapes{};
    for (int c = 0; c < 0x20; ++c)
        escapes[c] = octalEscape;
    // Runs after the loop over the control bytes, because line feed, tab and the others with a
    // letter must replace the octal mark set there.
    for (const auto &[letter, byte] : letterEscapes)
        escapes[static_cast<unsigned char>(byte)] = letter;
    return escapes;
}();

// The two-character escapes of C, as GNU tar and bsdtar write them.
constexpr std::pair<char, char> cLetterEscapes[] = {{'\\', '\\'}, {'a', '\a'}, {'b', '\b'}, {'f', '\f'},
                                                    {'n', '\n'},  {'r', '\r'}, {'t', '\t'}, {'v', '\v'}};

using LetterBytes = std::array<char, 256>;

// For each letter after a backslash, the byte it stands for, or 0 when it is no escape letter (no
// two-character escape stands for a zero byte).
template <std::size_t count>
constexpr LetterBytes bytesOfLetters(const std::pair<char, char> (&escapes)[count])
{
    LetterBytes bytes{};
    for (const auto &[letter, byte] : escapes)
        bytes[static_cast<unsigned char>(letter)] = byte;
    return bytes;
}

constexpr LetterBytes archiverByteOfLetter = bytesOfLetters(letterEscapes);
constexpr LetterBytes cByteOfLetter = bytesOfLetters(cLetterEscapes);

bool isOctalDigit(char c)
{
    return c >= '0' && c <= '7';
}

// Three digits are written even for small values, so that a digit following in the name is not
// read as part of the escape: byte 1 before "7" gives \0017, which decodes to the same two bytes.
void appendOctal(std::string &out, unsigned char c)
{
    const char digits[4] = {'\\', static_cast<char>('0' + (c >> 6)), static_cast<char>('0' + ((c >> 3) & 7)),
                            static_cast<char>('0' + (c & 7))};
    out.append(digits, 4);
}

void appendEscaped(std::string &out, std::string_view text, bool blanksToo)
{
    // Start of the run of plain bytes not yet copied; a run goes out in one piece when an escape
    // or the end of the text closes it.
    std::size_t plainStart = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        const char escape = escapeOfByte[c];
        // A blank has no mark in the table, so it takes the octal branch below and becomes \040.
        const bool blank = c == ' ' && (blanksToo || i == 0);
        if (escape == 0 && !blank)
            continue;
        out.append(text.substr(plainStart, i - plainStart));
        if (escape > octalEscape) {
            out.push_back('\\');
            out.push_back(escape);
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

bool unquoteName(std::string &name, NameEscapes escapes)
{
    const LetterBytes &byteOfLetter = escapes == NameEscapes::c ? cByteOfLetter : archiverByteOfLetter;
    const std::size_t length = name.size();
    const char *firstBackslash = static_cast<const char *>(std::memchr(name.data(), '\\', length));
    if (firstBackslash == nullptr)
        return true;

    bool decoded = true;
    std::size_t in = static_cast<std::size_t>(firstBackslash - name.data());
    // Decoding in place works because out never passes in: each step writes no more bytes than it
    // reads.
    std::size_t out = in;
    while (in < length) {
        const char c = name[in];
        if (c != '\\') {
            name[out++] = c;
            ++in;
            continue;
        }
        if (in + 1 == length) {
            name[out++] = '\\';
            decoded = false;
            break;
        }
        const char escaped = name[in + 1];
        if (isOctalDigit(escaped)) {
            unsigned value = 0;
            std::size_t digit = in + 1;
            // Stops after three digits, so "\1018" gives the byte 65 and then a plain "8".
            for (; digit < length && digit < in + 4 && isOctalDigit(name[digit]); ++digit)
                value = value * 8 + static_cast<unsigned>(name[digit] - '0');
            // Three digits reach 511, hence the mask: \777 becomes 255.
            name[out++] = static_cast<char>(value & 0xFFu);
            in = digit;
        } else if (const char byte = byteOfLetter[static_cast<unsigned char>(escaped)]; byte != 0) {
            name[out++] = byte;
            in += 2;
        } else {
            name[out++] = '\\';
            name[out++] = escaped;
            in += 2;
            decoded = false;
        }
    }
    name.resize(out);
    return decoded;
}
