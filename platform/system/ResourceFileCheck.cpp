#include "platform/system/ResourceFileCheck.h"

#include "platform/system/FileIo.h"

#include <cstdint>
#include <vector>

namespace {

// The layout that rcc writes and QResource reads: a header of five (from version 3 six) big-endian
// 32-bit words, "qres", the version and the offsets of the tree, the data and the names; tree nodes
// of 14 bytes (22 from version 2, with the modification time); names as a 16-bit length, a 32-bit
// hash and UTF-16 text; data blocks as a 32-bit size and the bytes.
constexpr std::uint16_t zlibFlag = 0x01;
constexpr std::uint16_t directoryFlag = 0x02;
constexpr std::uint16_t zstdFlag = 0x04;
constexpr std::int64_t nameHeaderSize = 6;
constexpr std::int64_t zlibSizeField = 4;
constexpr std::uint32_t zstdMagic = 0x28b52ffd; // its bytes in file order

// Qt unpacks a compressed block into a buffer of the size the block claims, which a damaged file
// can make larger than any memory; no resource of ours unpacks to more than this.
constexpr std::int64_t largestUnpacked = 64 * 1024 * 1024;
// A resource file is read into memory whole; one larger than this is not one of ours.
constexpr std::size_t largestFile = 64 * 1024 * 1024;

class ResourceBytes
{
public:
    explicit ResourceBytes(std::string_view bytes) : bytes(bytes) {}

    bool within(std::int64_t at, std::int64_t length) const
    {
        return at >= 0 && length >= 0 && at <= size() && length <= size() - at;
    }
    std::uint32_t word(std::int64_t at) const
    {
        return std::uint32_t(byte(at)) << 24 | std::uint32_t(byte(at + 1)) << 16 | std::uint32_t(byte(at + 2)) << 8 |
               std::uint32_t(byte(at + 3));
    }
    std::uint16_t halfWord(std::int64_t at) const { return std::uint16_t(byte(at) << 8 | byte(at + 1)); }
    std::uint8_t byte(std::int64_t at) const { return static_cast<std::uint8_t>(bytes[static_cast<std::size_t>(at)]); }
    std::int64_t size() const { return static_cast<std::int64_t>(bytes.size()); }

private:
    std::string_view bytes;
};

struct Layout
{
    std::int64_t tree = 0;
    std::int64_t data = 0;
    std::int64_t names = 0;
    std::int64_t nodeSize = 0;
    std::int64_t nodeCount = 0;
};

bool readHeader(const ResourceBytes &file, Layout &layout)
{
    if (!file.within(0, 20) || file.word(0) != 0x71726573) // "qres"
        return false;
    const std::uint32_t version = file.word(4);
    if (version < 1 || version > 3 || !file.within(0, version >= 3 ? 24 : 20))
        return false;
    layout.tree = file.word(8);
    layout.data = file.word(12);
    layout.names = file.word(16);
    layout.nodeSize = version >= 2 ? 22 : 14;
    if (!file.within(layout.tree, layout.nodeSize) || !file.within(layout.data, 0) || !file.within(layout.names, 0))
        return false;
    layout.nodeCount = (file.size() - layout.tree) / layout.nodeSize;
    return true;
}

bool nameFits(const ResourceBytes &file, const Layout &layout, std::int64_t nameOffset)
{
    const std::int64_t at = layout.names + nameOffset;
    return file.within(at, nameHeaderSize) && file.within(at + nameHeaderSize, 2 * std::int64_t(file.halfWord(at)));
}

// The size that the zstd frame at `at` says it unpacks to, from its frame header; 0 when the header
// does not say or is not there (Qt then unpacks nothing).
std::uint64_t zstdContentSize(const ResourceBytes &file, std::int64_t at, std::int64_t length)
{
    if (length < 5 || file.word(at) != zstdMagic)
        return 0;
    const std::uint8_t descriptor = file.byte(at + 4);
    const bool singleSegment = (descriptor & 0x20) != 0;
    const int sizeFlag = descriptor >> 6;
    const int sizeBytes = sizeFlag == 0 ? (singleSegment ? 1 : 0) : 1 << sizeFlag;
    constexpr int dictionaryBytes[] = {0, 1, 2, 4};
    const std::int64_t field = at + 5 + (singleSegment ? 0 : 1) + dictionaryBytes[descriptor & 0x03];
    if (sizeBytes == 0 || field + sizeBytes > at + length)
        return 0;
    std::uint64_t size = 0;
    for (int i = sizeBytes - 1; i >= 0; --i)
        size = size << 8 | file.byte(field + i);
    return sizeBytes == 2 ? size + 256 : size;
}

bool dataFits(const ResourceBytes &file, const Layout &layout, std::int64_t dataOffset, std::uint16_t flags)
{
    const std::int64_t at = layout.data + dataOffset;
    if (!file.within(at, 4))
        return false;
    const std::int64_t size = file.word(at);
    if (!file.within(at + 4, size))
        return false;
    if ((flags & zlibFlag) != 0)
        return size >= zlibSizeField && file.word(at + 4) <= largestUnpacked;
    if ((flags & zstdFlag) != 0)
        return zstdContentSize(file, at + 4, size) <= std::uint64_t(largestUnpacked);
    return true;
}

} // namespace

bool isSoundResourceFile(std::string_view bytes)
{
    const ResourceBytes file(bytes);
    Layout layout;
    if (!readHeader(file, layout))
        return false;
    // Every node that the root leads to, each looked at once, so that a loop in the tree ends. In a
    // sound tree each node but the root is the child of one directory, so the children of all
    // directories together are fewer than the nodes.
    std::vector<bool> seen(static_cast<std::size_t>(layout.nodeCount), false);
    std::vector<std::int64_t> pending{0};
    seen[0] = true;
    std::int64_t children = 0;
    while (!pending.empty()) {
        const std::int64_t at = layout.tree + pending.back() * layout.nodeSize;
        pending.pop_back();
        const std::uint16_t flags = file.halfWord(at + 4);
        if (!nameFits(file, layout, file.word(at)))
            return false;
        if ((flags & directoryFlag) == 0) {
            if (!dataFits(file, layout, file.word(at + 10), flags))
                return false;
            continue;
        }
        const std::int64_t count = file.word(at + 6);
        const std::int64_t first = file.word(at + 10);
        children += count;
        if (children >= layout.nodeCount || first > layout.nodeCount - count)
            return false;
        for (std::int64_t child = first; child < first + count; ++child) {
            if (!seen[static_cast<std::size_t>(child)]) {
                seen[static_cast<std::size_t>(child)] = true;
                pending.push_back(child);
            }
        }
    }
    return true;
}

bool readSoundResourceFile(const std::string &path, std::string &bytes)
{
    SystemResult<std::string> read = readRegularFile(path, largestFile + 1);
    if (!read.succeeded() || read.value.size() > largestFile || !isSoundResourceFile(read.value))
        return false;
    bytes = std::move(read.value);
    return true;
}
