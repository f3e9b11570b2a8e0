#include "tools/tar/core/HeaderScanner.h"

#include "tools/tar/core/TarHeaderFixer.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr std::size_t blockSize = 512;
// libarchive refuses longer extension bodies.
constexpr std::size_t largestBody = 1 << 20;

// Fields of a header block: offset and length.
struct Field
{
    std::size_t at;
    std::size_t length;
};
constexpr Field nameField{0, 100};
constexpr Field modeField{100, 8};
constexpr Field sizeField{124, 12};
constexpr Field checksumField{148, 8};
constexpr std::size_t typeAt = 156;
constexpr Field linkField{157, 100};
constexpr Field magicField{257, 8}; // with the version
constexpr Field prefixField{345, 155};
// GNU headers hold sparse maps where ustar holds the prefix.
constexpr std::size_t gnuSparseAt = 386;
constexpr std::size_t gnuExtendedAt = 482;
constexpr std::size_t gnuRealSizeAt = 483;

constexpr std::string_view ustarMagic("ustar\0"
                                      "00",
                                      8);
constexpr std::string_view gnuMagic("ustar  \0", 8);

std::string_view field(std::string_view block, Field f)
{
    return block.substr(f.at, f.length);
}

// A text field ends at its first NUL or fills the field.
std::string_view text(std::string_view block, Field f)
{
    const std::string_view bytes = field(block, f);
    return bytes.substr(0, bytes.find('\0'));
}

std::int64_t paddedToBlocks(std::int64_t size)
{
    return (size + std::int64_t(blockSize) - 1) / std::int64_t(blockSize) * std::int64_t(blockSize);
}

// An octal number as libarchive reads it: leading blanks, digits, and then a NUL or blanks to the
// field's end. Base-256, signs and anything else after the digits give nothing.
std::optional<std::int64_t> octal(std::string_view bytes)
{
    std::size_t i = 0;
    while (i < bytes.size() && (bytes[i] == ' ' || bytes[i] == '\t'))
        ++i;
    std::int64_t value = 0;
    for (; i < bytes.size() && bytes[i] >= '0' && bytes[i] <= '7'; ++i)
        value = value * 8 + (bytes[i] - '0'); // 12 digits at most: no overflow
    for (; i < bytes.size(); ++i)
        if (bytes[i] != '\0' && bytes[i] != ' ')
            return std::nullopt;
    return value;
}

// The header's checksum is right, counted over unsigned bytes or, as some old tars did, signed ones.
bool checksumFits(std::string_view block)
{
    const std::string_view stored = field(block, checksumField);
    if (!std::all_of(stored.begin(), stored.end(),
                     [](char c) { return c == ' ' || c == '\0' || (c >= '0' && c <= '7'); }))
        return false;
    const std::optional<std::int64_t> expected = octal(stored);
    if (!expected)
        return false;
    // The checksum field counts as eight blanks.
    const auto fieldBytes = [&](auto byte) {
        std::int64_t total = 0;
        for (std::size_t i = checksumField.at; i < checksumField.at + checksumField.length; ++i)
            total += byte(block[i]);
        return total;
    };
    const std::int64_t unsignedSum =
        unsignedByteSum(block) - fieldBytes([](char c) { return static_cast<unsigned char>(c); }) + 8 * ' ';
    if (*expected == unsignedSum)
        return true;
    std::int64_t signedSum = 8 * ' ' - fieldBytes([](char c) { return static_cast<signed char>(c); });
    for (const char c : block)
        signedSum += static_cast<signed char>(c);
    return *expected == signedSum;
}

// A number field as libarchive's tar format detection accepts it: base-256 (or empty), or octal
// digits after blanks with nothing but NULs and blanks after them.
bool numberFieldFits(std::string_view bytes)
{
    const auto marker = static_cast<unsigned char>(bytes[0]);
    if (marker == 0 || marker == 128 || marker == 255)
        return true;
    std::size_t i = 0;
    while (i < bytes.size() && bytes[i] == ' ')
        ++i;
    while (i < bytes.size() && bytes[i] >= '0' && bytes[i] <= '7')
        ++i;
    return std::all_of(bytes.begin() + std::ptrdiff_t(i), bytes.end(), [](char c) { return c == ' ' || c == '\0'; });
}

// What libarchive's tar format detection takes for a header: a type flag that is a letter, a digit
// or NUL and number fields that look like numbers. A reader that starts at a member's header sees it.
bool looksLikeHeader(std::string_view block)
{
    const char type = block[typeAt];
    const bool typeFits =
        type == '\0' || (type >= '0' && type <= '9') || (type >= 'A' && type <= 'Z') || (type >= 'a' && type <= 'z');
    static constexpr Field numberFields[] = {modeField, {108, 8}, {116, 8}, sizeField, {136, 12}, {329, 8}, {337, 8}};
    return typeFits && std::all_of(std::begin(numberFields), std::end(numberFields),
                                   [&](Field f) { return numberFieldFits(field(block, f)); });
}

bool isAscii(std::string_view text)
{
    return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

bool isRegular(char type)
{
    return type == '0' || type == '\0' || type == '7';
}

// pax records whose values libarchive takes without a word, which change nothing in how a member
// is found and read.
bool harmlessPaxKey(std::string_view key)
{
    static constexpr std::string_view keys[] = {"mtime",
                                                "atime",
                                                "ctime",
                                                "uid",
                                                "gid",
                                                "comment",
                                                "charset",
                                                "SCHILY.dev",
                                                "SCHILY.ino",
                                                "SCHILY.nlink",
                                                "LIBARCHIVE.creationtime"};
    return std::find(std::begin(keys), std::end(keys), key) != std::end(keys);
}

// Where the extension header lies whose body ends at `end`, searched from the nearest block back.
std::optional<std::size_t> extensionHeaderEndingAt(std::string_view before, std::size_t end)
{
    for (std::size_t header = end; header >= blockSize;) {
        header -= blockSize;
        const std::string_view block = before.substr(header, blockSize);
        if (std::string_view("xgLK").find(block[typeAt]) == std::string_view::npos || !checksumFits(block))
            continue;
        const std::optional<std::int64_t> size = octal(field(block, sizeField));
        if (size && *size <= std::int64_t(largestBody) &&
            header + blockSize + std::size_t(paddedToBlocks(*size)) == end)
            return header;
    }
    return std::nullopt;
}

} // namespace

// Eight bytes at a time: each word's bytes are added in pairs into four 16-bit lanes, which 64 words
// cannot overflow.
std::int64_t unsignedByteSum(std::string_view block)
{
    constexpr std::uint64_t evenBytes = 0x00FF00FF00FF00FF;
    std::uint64_t lanes = 0;
    for (std::size_t i = 0; i < blockSize; i += sizeof(std::uint64_t)) {
        std::uint64_t word;
        std::memcpy(&word, block.data() + i, sizeof word);
        lanes += (word & evenBytes) + ((word >> 8) & evenBytes);
    }
    std::int64_t total = 0;
    for (; lanes != 0; lanes >>= 16)
        total += std::int64_t(lanes & 0xFFFF);
    return total;
}

std::size_t extensionHeadersBefore(std::string_view before)
{
    std::size_t start = before.size();
    if (start % blockSize != 0)
        return 0;
    while (const std::optional<std::size_t> header = extensionHeaderEndingAt(before, start))
        start = *header;
    return before.size() - start;
}

HeaderScanner::HeaderScanner(std::int64_t archiveSize) : archiveSize(archiveSize) {}

std::size_t HeaderScanner::wantedLength() const
{
    if (finished)
        return 0;
    const std::int64_t wanted = pendingBody == Extension::none ? std::int64_t(blockSize) : paddedToBlocks(bodySize);
    return static_cast<std::size_t>(std::clamp<std::int64_t>(archiveSize - offset, 0, wanted));
}

HeaderScanner::Step HeaderScanner::unsure(std::string text)
{
    finished = true;
    why = std::move(text) + " at byte " + std::to_string(offset);
    return Step::unsure;
}

HeaderScanner::Step HeaderScanner::take(std::string_view bytes)
{
    if (finished)
        return why.empty() ? Step::end : Step::unsure;
    return pendingBody == Extension::none ? takeHeader(bytes) : takeBody(bytes);
}

void HeaderScanner::clearExtensions()
{
    longName.reset();
    longLink.reset();
    paxPath.reset();
    paxLinkPath.reset();
    paxSize.reset();
    paxConverted = false;
    seenPax = false;
}

HeaderScanner::Step HeaderScanner::takeHeader(std::string_view block)
{
    const bool memberStarted = seenPax || longName || longLink;
    const bool atEnd = block.empty() && offset == archiveSize;
    const bool endBlock = !atEnd && block.size() == blockSize &&
                          std::all_of(block.begin(), block.end(), [](char c) { return c == '\0'; });
    // An archive that is empty from the start is rare, and reading it through is cheap.
    if ((atEnd || endBlock) && atFirstHeader)
        return unsure("No member before the archive's end");
    if (atEnd) {
        if (memberStarted)
            return unsure("The archive ends inside a member's headers");
        finished = true;
        return Step::end;
    }
    if (block.size() < blockSize)
        return unsure("The archive is cut short");
    if (endBlock) {
        if (memberStarted)
            return unsure("An end block inside a member's headers");
        finished = true;
        return Step::end;
    }
    if (!checksumFits(block))
        return unsure("A header with a wrong checksum");
    if (!looksLikeHeader(block))
        return unsure("A header of an unknown kind");
    const std::string_view magic = field(block, magicField);
    if (magic != ustarMagic && magic != gnuMagic)
        return unsure("A header of neither ustar nor GNU format");
    const std::optional<std::int64_t> size = octal(field(block, sizeField));
    if (!size)
        return unsure("A header whose size is no plain octal number");
    if (!memberStarted) {
        current = ScannedMember();
        current.firstHeader = offset;
    }
    atFirstHeader = false;

    const char type = block[typeAt];
    Extension extension = Extension::none;
    switch (type) {
    case 'x':
        extension = seenPax ? Extension::none : Extension::pax;
        seenPax = true;
        break;
    case 'L':
        extension = longName ? Extension::none : Extension::longName;
        break;
    case 'K':
        extension = longLink ? Extension::none : Extension::longLink;
        break;
    default:
        return takeMemberHeader(block, type, *size);
    }
    if (extension == Extension::none)
        return unsure("A repeated extension header");
    if (*size > std::int64_t(largestBody))
        return unsure("An extension header too large");
    pendingBody = extension;
    bodySize = static_cast<std::size_t>(*size);
    offset += std::int64_t(blockSize);
    if (bodySize == 0)
        return takeBody({});
    return Step::more;
}

HeaderScanner::Step HeaderScanner::takeBody(std::string_view body)
{
    if (body.size() < std::size_t(paddedToBlocks(bodySize)))
        return unsure("The archive is cut short");
    const std::string_view content = body.substr(0, bodySize);
    const Extension extension = pendingBody;
    pendingBody = Extension::none;
    if (extension == Extension::pax) {
        if (!readPax(content))
            return unsure("A pax header with records that are not understood");
    } else {
        const std::string_view stored = content.substr(0, content.find('\0'));
        if (stored.empty())
            return unsure("An empty long name");
        (extension == Extension::longName ? longName : longLink) = std::string(stored);
    }
    offset += paddedToBlocks(bodySize);
    return Step::more;
}

bool HeaderScanner::readPax(std::string_view body)
{
    // libarchive reads the records as a C string.
    if (body.find('\0') != std::string_view::npos)
        return false;
    while (!body.empty()) {
        const std::size_t space = body.find(' ');
        if (space == 0 || space > 7 || space == std::string_view::npos)
            return false;
        std::size_t length = 0;
        for (std::size_t i = 0; i < space; ++i) {
            if (body[i] < '0' || body[i] > '9')
                return false;
            length = length * 10 + std::size_t(body[i] - '0');
        }
        if (length > body.size() || length < space + 2 || body[length - 1] != '\n')
            return false;
        const std::string_view record = body.substr(space + 1, length - space - 2);
        body.remove_prefix(length);
        const std::size_t equals = record.find('=');
        if (equals == 0 || equals == std::string_view::npos)
            return false;
        const std::string_view key = record.substr(0, equals);
        const std::string_view value = record.substr(equals + 1);
        if (key == "path" || key == "linkpath" || key == "uname" || key == "gname") {
            // libarchive converts these from UTF-8; plain ASCII passes as it stands. It skips empty ones.
            if (value.empty())
                return false;
            paxConverted = paxConverted || !isAscii(value);
            if (key == "path")
                paxPath = std::string(value);
            else if (key == "linkpath")
                paxLinkPath = std::string(value);
        } else if (key == "size") {
            if (value.empty() || value.size() > 18 ||
                !std::all_of(value.begin(), value.end(), [](char c) { return c >= '0' && c <= '9'; }))
                return false;
            paxSize = std::stoll(std::string(value));
        } else if (!harmlessPaxKey(key) || !paxValueProblem(key, value).empty()) {
            // Reading through tells of a value that GNU tar finds malformed, selected or not.
            return false;
        }
    }
    return true;
}

HeaderScanner::Step HeaderScanner::takeMemberHeader(std::string_view block, char type, std::int64_t size)
{
    const bool gnu = field(block, magicField) == gnuMagic;
    if (gnu && (block[gnuSparseAt] != '\0' || block[gnuExtendedAt] != '\0' || block[gnuRealSizeAt] != '\0'))
        return unsure("A GNU sparse member");

    std::int64_t dataSize = 0;
    if (isRegular(type)) {
        dataSize = paxSize.value_or(size);
    } else if (type == '1') {
        // libarchive weighs a hard link's size by the archive's format; an empty one is plain.
        if (size != 0 || paxSize)
            return unsure("A hard link with data");
    } else if (type >= '2' && type <= '6') {
        if (paxSize)
            return unsure("A pax size for a member without data");
    } else {
        return unsure(std::string("A member of type '") + type + "'");
    }

    std::string name;
    const std::string_view prefix = text(block, prefixField);
    if (!gnu && !prefix.empty()) {
        name.assign(prefix);
        if (name.back() != '/')
            name.push_back('/');
    }
    name.append(text(block, nameField));
    if (longName && paxPath)
        return unsure("A long name and a pax path for one member");
    if (longName)
        name = *longName;
    else if (paxPath)
        name = *paxPath;
    if (name.empty())
        return unsure("A member without a name");
    if (isRegular(type) && name.back() == '/')
        return unsure("A file whose name ends in '/'");

    if (longLink && paxLinkPath)
        return unsure("A long link target and a pax link path for one member");
    const std::optional<std::string> &linkOverride = longLink ? longLink : paxLinkPath;
    if (linkOverride && type != '1' && type != '2')
        return unsure("A link target for a member that is no link");
    if (type == '1') {
        current.hardLinkTarget = linkOverride.value_or(std::string(text(block, linkField)));
        // libarchive takes a hard link without a target for no link.
        if (current.hardLinkTarget->empty())
            return unsure("A hard link without a target");
    }

    if (dataSize > archiveSize)
        return unsure("The archive is cut short");
    current.name = std::move(name);
    current.type = type;
    current.convertedText = paxConverted;
    current.nextHeader = offset + std::int64_t(blockSize) + paddedToBlocks(dataSize);
    if (current.nextHeader > archiveSize)
        return unsure("The archive is cut short");
    offset = current.nextHeader;
    clearExtensions();
    return Step::member;
}
