// The escape decoder on any bytes: it must stay inside the name and never lengthen it, leave names
// without a backslash alone, and invert an encoder that uses every escape of its table. The encoder of
// catalogue lines and list files must be inverted by it too, for names and words alike, and must keep
// a name on one line with no separator in front and a word free of separators.
#include "catalogue/NameEscape.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

bool decodesTo(std::string encoded, const std::string &expected)
{
    return unquoteName(encoded) && encoded == expected;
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
