// The escape decoder on any bytes: it must stay inside the name and never lengthen it, leave names
// without a backslash alone, and invert an encoder that uses every escape of its table. The encoder of
// catalogue lines and list files must be inverted by it too, for names and words alike, and must keep
// a name on one line with no separator in front and a word free of separators. The decoder of GNU tar's
// and bsdtar's escapes must keep the same bounds and invert their encoding as GNU tar writes it in the C
// locale.
#include "catalogue/NameEscape.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <utility>

namespace {

bool decodesTo(std::string encoded, const std::string &expected, NameEscapes escapes = NameEscapes::archiver)
{
    return unquoteName(encoded, escapes) && encoded == expected;
}

// GNU tar's --quoting-style=escape in the C locale: C's letter escapes, three octal digits for every
// other byte that is not printable ASCII.
std::string encodeAsGnuTar(const std::string &name)
{
    static constexpr std::pair<char, char> letters[] = {{'\\', '\\'}, {'\a', 'a'}, {'\b', 'b'}, {'\f', 'f'},
                                                        {'\n', 'n'},  {'\r', 'r'}, {'\t', 't'}, {'\v', 'v'}};
    std::string encoded;
    for (const char c : name) {
        const auto byte = static_cast<unsigned char>(c);
        const auto letter =
            std::find_if(std::begin(letters), std::end(letters), [c](auto pair) { return pair.first == c; });
        if (letter != std::end(letters))
            encoded += {'\\', letter->second};
        else if (byte < 0x20 || byte >= 0x7F)
            encoded += {'\\', char('0' + (byte >> 6)), char('0' + ((byte >> 3) & 7)), char('0' + (byte & 7))};
        else
            encoded += c;
    }
    return encoded;
}

bool isOctalDigit(char c)
{
    return c >= '0' && c <= '7';
}

// Writes every byte in one of the escape forms, picked by the byte and its position, so that all forms
// occur: the one-character escapes, octal escapes of one to three digits, and bytes as they stand.
std::string encode(const std::string &name)
{
    std::string encoded;
    for (std::size_t i = 0; i < name.size(); ++i) {
        const auto byte = static_cast<unsigned char>(name[i]);
        const bool nextIsDigit = i + 1 < name.size() && isOctalDigit(name[i + 1]);
        switch (byte) {
        case '\\':
            encoded += "\\\\";
            continue;
        case '\n':
            encoded += "\\n";
            continue;
        case '\t':
            encoded += "\\t";
            continue;
        case '\f':
            encoded += "\\f";
            continue;
        case '\b':
            encoded += "\\b";
            continue;
        case '\r':
            encoded += "\\r";
            continue;
        case 0x7F:
            encoded += "\\?";
            continue;
        default:
            break;
        }
        if (i % 3 == 0 && byte >= 0x20 && byte < 0x7F) {
            encoded += name[i];
        } else {
            const std::string octal{char('0' + (byte >> 6)), char('0' + ((byte >> 3) & 7)), char('0' + (byte & 7))};
            const std::size_t shortest = byte >= 64 ? 3 : byte >= 8 ? 2 : 1;
            encoded += '\\';
            encoded += nextIsDigit ? octal : octal.substr(3 - shortest);
        }
    }
    return encoded;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const std::string input(reinterpret_cast<const char *>(data), size);

    std::string name = input;
    const bool decoded = unquoteName(name);
    if (name.size() > input.size())
        std::abort();
    if (input.find('\\') == std::string::npos && (!decoded || name != input))
        std::abort();

    if (!decodesTo(encode(input), input))
        std::abort();

    std::string cName = input;
    const bool cDecoded = unquoteName(cName, NameEscapes::c);
    if (cName.size() > input.size() || (input.find('\\') == std::string::npos && (!cDecoded || cName != input)))
        std::abort();
    if (!decodesTo(encodeAsGnuTar(input), input, NameEscapes::c))
        std::abort();

    const std::string escaped = escapedName(input);
    if (!decodesTo(escaped, input) || escaped.find_first_of("\t\n\v\f\r") != std::string::npos ||
        escaped.starts_with(' '))
        std::abort();
    std::string word;
    appendEscapedWord(word, input);
    if (!decodesTo(word, input) || word.find_first_of(" \t\n\v\f\r") != std::string::npos)
        std::abort();
    return 0;
}
