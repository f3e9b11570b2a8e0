#include "catalogue/ListingParser.h"

#include <cstring>

namespace {

bool isOctalDigit(char c)
{
    return c >= '0' && c <= '7';
}

// The byte that a one-character escape stands for, or -1 when the character is not one of them.
int simpleEscape(char c)
{
    switch (c) {
    case '\\': return '\\';
    case 'n': return '\n';
    case 't': return '\t';
    case 'f': return '\f';
    case 'b': return '\b';
    case 'r': return '\r';
    case '?': return 0x7F;
    default: return -1;
    }
}

} // namespace

bool unquoteName(std::string &name)
{
    const std::size_t length = name.size();
    const char *firstBackslash = static_cast<const char *>(std::memchr(name.data(), '\\', length));
    if (firstBackslash == nullptr)
        return true;

    bool decoded = true;
    std::size_t in = static_cast<std::size_t>(firstBackslash - name.data());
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
            for (; digit < length && digit < in + 4 && isOctalDigit(name[digit]); ++digit)
                value = value * 8 + static_cast<unsigned>(name[digit] - '0');
            name[out++] = static_cast<char>(value & 0xFFu);
            in = digit;
        } else if (const int simple = simpleEscape(escaped); simple >= 0) {
            name[out++] = static_cast<char>(simple);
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
