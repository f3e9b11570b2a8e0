#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

// Tar header blocks, data and pax records for tests of the code that reads them.
namespace tarblocks {

using namespace std::string_literals;

// An octal number field of `length` bytes, ending in a NUL.
inline std::string field(std::int64_t value, std::size_t length)
{
    char text[32];
    std::snprintf(text, sizeof text, "%0*llo", int(length - 1), static_cast<long long>(value));
    return std::string(text) + '\0';
}

// A header block with a right checksum; `gnu` for GNU tar's magic, else ustar's; `overwritten` bytes
// are put in before the checksum is counted.
inline std::string header(const std::string &name, char type, std::int64_t size, bool gnu = true,
                          const std::vector<std::pair<std::size_t, std::string>> &overwritten = {})
{
    std::string b(512, '\0');
    b.replace(0, name.size(), name);
    b.replace(100, 8, field(0644, 8));
    b.replace(124, 12, field(size, 12));
    b.replace(136, 12, field(1000000, 12));
    b[156] = type;
    b.replace(257, 8,
              gnu ? "ustar  \0"s
                  : "ustar\0"
                    "00"s);
    for (const auto &[at, bytes] : overwritten)
        b.replace(at, bytes.size(), bytes);
    long sum = 8 * ' ';
    for (std::size_t i = 0; i < 512; ++i)
        sum += i >= 148 && i < 156 ? 0 : static_cast<unsigned char>(b[i]);
    b.replace(148, 8, field(sum, 7) + ' ');
    return b;
}

inline std::string padded(const std::string &data)
{
    return data + std::string((512 - data.size() % 512) % 512, '\0');
}

inline std::string member(const std::string &name, const std::string &data, char type = '0', bool gnu = true)
{
    return header(name, type, std::int64_t(data.size()), gnu) + padded(data);
}

// One record of a pax extended header, its length included.
inline std::string paxRecord(const std::string &key, const std::string &value)
{
    const std::string text = " " + key + "=" + value + "\n";
    std::size_t length = text.size() + 1;
    while (std::to_string(length).size() + text.size() != length)
        ++length;
    return std::to_string(length) + text;
}

// A pax extended header with the records, and the regular member that it belongs to.
inline std::string paxMember(const std::string &records, const std::string &name, const std::string &data)
{
    return header("PaxHeader", 'x', std::int64_t(records.size()), false) + padded(records) +
           member(name, data, '0', false);
}

} // namespace tarblocks
