#include "tools/tar/core/TarHeaderFixer.h"

#include "catalogue/NameEscape.h"
#include "tools/tar/core/HeaderScanner.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <utility>

namespace {

constexpr std::int64_t blockSize = 512;
constexpr std::int64_t int64Max = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t int64Min = std::numeric_limits<std::int64_t>::min();
// libarchive refuses longer extension bodies, and more than 32 headers for one member.
constexpr std::int64_t largestBody = 1 << 20;
constexpr int mostExtensionHeaders = 30;

constexpr std::size_t sizeAt = 124, sizeLength = 12;
constexpr std::size_t checksumAt = 148, checksumLength = 8;
constexpr std::size_t typeAt = 156;
constexpr std::size_t magicAt = 257;
// GNU headers: the first of four sparse map entries (offset and length, 12 bytes each), whether
// extension blocks with more of them follow, and the size the member has once extracted.
constexpr std::size_t gnuSparseAt = 386;
constexpr std::size_t gnuExtendedAt = 482;
constexpr std::size_t gnuRealSizeAt = 483, gnuRealSizeLength = 12;
// In a sparse extension block: whether another one follows.
constexpr std::size_t extensionBlockExtendedAt = 504;

std::string_view view(std::span<const char> bytes, std::size_t at, std::size_t length)
{
    return std::string_view(bytes.data() + at, length);
}

// Sizes near the 64-bit limit (a hostile header's) stay below it.
std::int64_t paddedToBlocks(std::int64_t size)
{
    if (size > int64Max - blockSize)
        return int64Max / blockSize * blockSize;
    return (size + blockSize - 1) / blockSize * blockSize;
}

bool allZero(std::string_view bytes)
{
    return std::all_of(bytes.begin(), bytes.end(), [](char c) { return c == '\0'; });
}

// The checksum field counts as eight blanks.
std::int64_t unsignedSum(std::span<const char> block)
{
    std::int64_t sum = unsignedByteSum(view(block, 0, block.size())) + 8 * ' ';
    for (std::size_t i = checksumAt; i < checksumAt + checksumLength; ++i)
        sum -= static_cast<unsigned char>(block[i]);
    return sum;
}

// As libarchive checks it: octal digits in the field, over unsigned or signed bytes.
bool checksumFits(std::span<const char> block)
{
    const std::string_view stored = view(block, checksumAt, checksumLength);
    if (!std::all_of(stored.begin(), stored.end(),
                     [](char c) { return c == ' ' || c == '\0' || (c >= '0' && c <= '7'); }))
        return false;
    const std::int64_t expected = headerNumber(stored);
    if (expected == unsignedSum(block))
        return true;
    std::int64_t signedSum = 0;
    for (std::size_t i = 0; i < block.size(); ++i)
        signedSum += i >= checksumAt && i < checksumAt + checksumLength ? ' ' : static_cast<signed char>(block[i]);
    return expected == signedSum;
}

void writeOctal(std::span<char> block, std::size_t at, std::size_t length, std::uint64_t value)
{
    // length - 1 digits and a NUL.
    for (std::size_t i = length - 1; i-- > 0; value /= 8)
        block[at + i] = static_cast<char>('0' + value % 8);
    block[at + length - 1] = '\0';
}

void writeChecksum(std::span<char> block)
{
    writeOctal(block, checksumAt, 7, static_cast<std::uint64_t>(unsignedSum(block)));
    block[checksumAt + 7] = ' ';
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// A decimal number of digits alone; empty when it does not fit 64 bits.
std::optional<std::uint64_t> decimal(std::string_view digits)
{
    std::uint64_t value = 0;
    for (const char c : digits) {
        const auto digit = static_cast<std::uint64_t>(c - '0');
        if (value > (std::numeric_limits<std::uint64_t>::max() - digit) / 10)
            return std::nullopt;
        value = value * 10 + digit;
    }
    return value;
}

std::string invalid(std::string_view key, std::string_view value)
{
    return "Malformed extended header: invalid " + std::string(key) + "=" + escapedName(value);
}

std::string outOfRange(std::string_view key, std::string_view value, std::string_view range)
{
    return "Extended header " + std::string(key) + "=" + escapedName(value) + " is out of range " + std::string(range);
}

// GNU tar takes a time of an optional minus and digits, and whatever follows them; seconds beyond
// 64 bits are out of its range.
std::string timeProblem(std::string_view key, std::string_view value)
{
    const bool negative = value.starts_with('-');
    const std::string_view rest = value.substr(negative ? 1 : 0);
    if (rest.empty() || !isDigit(rest.front()))
        return invalid(key, value);
    const std::size_t digits = std::find_if_not(rest.begin(), rest.end(), isDigit) - rest.begin();
    const std::optional<std::uint64_t> seconds = decimal(rest.substr(0, digits));
    const std::uint64_t limit = negative ? std::uint64_t(int64Max) + 1 : std::uint64_t(int64Max);
    if (!seconds || *seconds > limit)
        return outOfRange(key, value, "-9223372036854775808..9223372036854775807");
    return {};
}

// GNU tar takes an id or a size of digits alone; a minus before digits is out of its range.
std::string countProblem(std::string_view key, std::string_view value, std::uint64_t largest, std::string_view range)
{
    const bool negative = value.starts_with('-');
    const std::string_view digits = value.substr(negative ? 1 : 0);
    if (digits.empty() || !std::all_of(digits.begin(), digits.end(), isDigit))
        return invalid(key, value);
    const std::optional<std::uint64_t> number = decimal(digits);
    if (!number || *number > largest || (negative && *number != 0))
        return outOfRange(key, value, range);
    return {};
}

} // namespace

std::int64_t headerNumber(std::string_view field)
{
    if (field.empty())
        return 0;
    const auto first = static_cast<unsigned char>(field[0]);
    if ((first & 0x80) != 0) {
        // Base-256, two's complement: the sign in the second-highest bit of the first byte.
        const bool negative = (first & 0x40) != 0;
        const unsigned char fill = negative ? 0xFF : 0x00;
        std::size_t at = 0;
        unsigned char byte = negative ? (first | 0x80) : (first & 0x7F);
        for (; field.size() - at > sizeof(std::int64_t); byte = static_cast<unsigned char>(field[++at]))
            if (byte != fill)
                return negative ? int64Min : int64Max;
        if (((byte ^ fill) & 0x80) != 0)
            return negative ? int64Min : int64Max;
        std::uint64_t value = negative ? ~std::uint64_t(0) : 0;
        for (;;) {
            value = (value << 8) | byte;
            if (++at == field.size())
                break;
            byte = static_cast<unsigned char>(field[at]);
        }
        return static_cast<std::int64_t>(value);
    }
    std::size_t at = 0;
    while (at < field.size() && (field[at] == ' ' || field[at] == '\t'))
        ++at;
    const bool negative = at < field.size() && field[at] == '-';
    at += negative ? 1 : 0;
    std::uint64_t value = 0;
    const std::uint64_t limit = negative ? std::uint64_t(int64Max) + 1 : std::uint64_t(int64Max);
    for (; at < field.size() && field[at] >= '0' && field[at] <= '7'; ++at) {
        value = value * 8 + std::uint64_t(field[at] - '0');
        if (value >= limit)
            return negative ? int64Min : int64Max;
    }
    return negative ? -static_cast<std::int64_t>(value) : static_cast<std::int64_t>(value);
}

std::string paxValueProblem(std::string_view key, std::string_view value)
{
    if (key == "atime" || key == "ctime" || key == "mtime")
        return timeProblem(key, value);
    if (key == "uid" || key == "gid")
        return countProblem(key, value, 4294967295u, "0..4294967295");
    if (key == "size")
        return countProblem(key, value, std::uint64_t(int64Max), "0..9223372036854775807");
    return {};
}

std::vector<PaxRecord> paxRecords(std::string_view body)
{
    // libarchive reads the body as a C string, and stops at the first record it cannot parse.
    body = body.substr(0, body.find('\0'));
    std::vector<PaxRecord> records;
    std::size_t start = 0;
    while (start < body.size()) {
        const std::string_view rest = body.substr(start);
        const std::size_t space = rest.find_first_not_of("0123456789");
        if (space == std::string_view::npos || space == 0 || space > 6 || rest[space] != ' ')
            break;
        const std::size_t length = std::stoul(std::string(rest.substr(0, space)));
        if (length > rest.size() || length < space + 2 || rest[length - 1] != '\n')
            break;
        const std::string_view line = rest.substr(space + 1, length - space - 2);
        const std::size_t equals = line.find('=');
        if (equals == 0 || equals == std::string_view::npos)
            break;
        records.push_back({line.substr(0, equals), line.substr(equals + 1), start + space + 1});
        start += length;
    }
    return records;
}

std::int64_t TarHeaderFixer::wantedLength() const
{
    switch (wanted) {
    case Want::block:
        return blockSize;
    case Want::body:
        return paddedToBlocks(left);
    case Want::data:
    case Want::drop:
        return left;
    case Want::rest:
        break;
    }
    return 0;
}

std::vector<HeaderNotice> TarHeaderFixer::takeNotices()
{
    return std::exchange(notices, {});
}

void TarHeaderFixer::startData(std::int64_t count, Want kind)
{
    left = count;
    wanted = count > 0 ? kind : Want::block;
}

void TarHeaderFixer::passed(std::int64_t count)
{
    position += count;
    left -= count;
    if (left <= 0)
        wanted = Want::block;
}

TarHeaderFixer::Verdict TarHeaderFixer::takeUnit(std::span<char> unit)
{
    const std::int64_t length = static_cast<std::int64_t>(unit.size());
    Verdict verdict = Verdict::keep;
    if (wanted == Want::block && sparseData) {
        // A block of the sparse map's extension, which libarchive reads as part of the header.
        if (unit[extensionBlockExtendedAt] == '\0')
            startData(*std::exchange(sparseData, std::nullopt), Want::data);
    } else if (wanted == Want::block) {
        verdict = takeHeader(unit);
    } else if (wanted == Want::body) {
        const std::string_view content(unit.data(), static_cast<std::size_t>(left));
        if (body == Body::pax)
            takePax(unit.first(static_cast<std::size_t>(left)));
        else if (body == Body::longName)
            nameEndsInSlash = nameEndsInSlash || content.substr(0, content.find('\0')).ends_with('/');
        wanted = Want::block;
    }
    position += length;
    return verdict;
}

TarHeaderFixer::Verdict TarHeaderFixer::takeHeader(std::span<char> block)
{
    const bool first = std::exchange(atStart, false);
    if (allZero(view(block, 0, block.size()))) {
        // libarchive ends the archive here.
        wanted = Want::rest;
        return Verdict::keep;
    }
    if (!checksumFits(block)) {
        // Not tar at all; or libarchive skips the block as a damaged header and reads the next one.
        if (first)
            wanted = Want::rest;
        seenPax = seenLongName = seenLongLink = nameEndsInSlash = false;
        extensionHeaders = 0;
        paxSize.reset();
        return Verdict::keep;
    }
    const char type = block[typeAt];
    const std::int64_t size = headerNumber(view(block, sizeAt, sizeLength));
    if (type == 'V') {
        // GNU tar passes over the label and its data.
        left = paddedToBlocks(std::max<std::int64_t>(size, 0));
        wanted = left > 0 ? Want::drop : Want::block;
        return Verdict::drop;
    }
    const bool pax = type == 'x' || type == 'X';
    if (pax || type == 'g' || type == 'A' || type == 'L' || type == 'K') {
        bool &seen = pax ? seenPax : type == 'L' ? seenLongName : seenLongLink;
        const bool repeated = (pax || type == 'L' || type == 'K') && seen;
        if (repeated || size < 0 || size > largestBody || ++extensionHeaders > mostExtensionHeaders) {
            wanted = Want::rest;
            return Verdict::keep;
        }
        seen = type != 'g' && type != 'A';
        if (pax || type == 'g' || type == 'A')
            paxFormat = true;
        body = pax ? Body::pax : type == 'L' ? Body::longName : Body::other;
        left = size;
        wanted = size > 0 ? Want::body : Want::block;
        return Verdict::keep;
    }
    takeMemberHeader(block);
    return Verdict::keep;
}

void TarHeaderFixer::takeMemberHeader(std::span<char> block)
{
    const std::string_view magic = view(block, magicAt, 8);
    const bool gnu = magic == std::string_view("ustar  \0", 8);
    const bool ustar = !gnu && magic.starts_with("ustar");
    if (!ustar)
        paxFormat = false;
    const char type = block[typeAt];
    std::int64_t size = std::max<std::int64_t>(headerNumber(view(block, sizeAt, sizeLength)), 0);
    // libarchive keeps no data for links, devices and directories, nor for hard links outside pax.
    if ((type >= '2' && type <= '6') || (type == '1' && !paxFormat))
        size = 0;
    if (paxSize)
        size = *paxSize;
    // libarchive takes a file whose name ends in '/' for a directory without data, unless reading its
    // header gave a warning, which is not told here.
    const std::string_view name = view(block, 0, 100).substr(0, view(block, 0, 100).find('\0'));
    const bool regular = !((type >= '1' && type <= '6') || type == 'D' || type == 'M');
    if (size > 0 && (regular || type == '1') && (nameEndsInSlash || name.ends_with('/') || (ustar && name.empty()))) {
        wanted = Want::rest;
        return;
    }
    seenPax = seenLongName = seenLongLink = nameEndsInSlash = false;
    extensionHeaders = 0;
    paxSize.reset();
    // libarchive reads the sparse map of a GNU header of any type where its first piece has an offset.
    const bool sparseMap = gnu && block[gnuSparseAt] != '\0';
    if (gnu && type == 'S' && !sparseMap) {
        // Without a map GNU tar writes an empty file, and passes over the data. libarchive would
        // take the data for the file's; it reads a member without data, and the data is left out.
        writeOctal(block, sizeAt, sizeLength, 0);
        block[gnuExtendedAt] = '\0';
        std::fill_n(block.begin() + gnuRealSizeAt, gnuRealSizeLength, '\0');
        writeChecksum(block);
        startData(paddedToBlocks(size), Want::drop);
    } else if (sparseMap && block[gnuExtendedAt] != '\0') {
        sparseData = paddedToBlocks(size);
    } else {
        startData(paddedToBlocks(size), Want::data);
    }
}

void TarHeaderFixer::takePax(std::span<char> content)
{
    const std::string_view text(content.data(), content.size());
    for (const PaxRecord &record : paxRecords(text)) {
        std::string problem = paxValueProblem(record.key, record.value);
        if (!problem.empty()) {
            notices.push_back({position, std::move(problem)});
            // A key that libarchive passes over: the header's own field stands, as in GNU tar.
            std::fill_n(content.begin() + static_cast<std::ptrdiff_t>(record.keyOffset), record.key.size(), 'X');
        } else if (record.key == "path" || record.key == "GNU.sparse.name") {
            nameEndsInSlash = nameEndsInSlash || record.value.ends_with('/');
        } else if (record.key == "size") {
            paxSize = static_cast<std::int64_t>(*decimal(record.value.substr(record.value.starts_with('-') ? 1 : 0)));
        }
    }
}
