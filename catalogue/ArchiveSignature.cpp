/*
 * Tells an archive by its leading bytes: the fixed magics are compared first, then bzip2's with
 * its varying digit, and last a tar header, which needs a whole block and a sum over it. Input too
 * short for a test fails that test.
 */
#include "catalogue/ArchiveSignature.h"

#include <array>
#include <optional>

namespace {

constexpr std::size_t checksumOffset = 148;
constexpr std::size_t checksumLength = 8;

struct Magic
{
    std::string_view bytes;
    ArchiveSignature signature;
};

using namespace std::string_view_literals;

// The sv suffix keeps each literal's full length, so the zero byte that ends the xz magic is
// compared too. That literal is split because the 7 would otherwise be read as part of the hex
// escape.
constexpr std::array magics{
    Magic{"\x1f\x8b"sv, ArchiveSignature::gzip},
    Magic{"\xfd"
          "7zXZ\0"sv,
          ArchiveSignature::xz},
    Magic{"\x28\xb5\x2f\xfd"sv, ArchiveSignature::zstd},
    Magic{"\x04\x22\x4d\x18"sv, ArchiveSignature::lz4},
    // The legacy frame that lz4 -l writes.
    Magic{"\x02\x21\x4c\x18"sv, ArchiveSignature::lz4},
    Magic{"LZIP"sv, ArchiveSignature::lzip},
};

// The checksum field's value: octal digits after optional blanks, ended by a blank, a zero byte
// or the field's end. Nothing when it holds anything else or no digit.
std::optional<long> storedChecksum(std::string_view field)
{
    std::size_t at = 0;
    while (at < field.size() && field[at] == ' ')
        ++at;
    long value = 0;
    std::size_t digits = 0;
    for (; at < field.size() && field[at] >= '0' && field[at] <= '7'; ++at, ++digits)
        value = value * 8 + (field[at] - '0');
    if (digits == 0)
        return std::nullopt;
    for (; at < field.size(); ++at)
        if (field[at] != ' ' && field[at] != '\0')
            return std::nullopt;
    return value;
}

} // namespace

bool hasValidTarChecksum(std::string_view block) noexcept
{
    // This must come before substr, which throws when the offset lies past the end and would end
    // the program from a noexcept function.
    if (block.size() < archiveSignatureLength)
        return false;
    const std::optional<long> stored = storedChecksum(block.substr(checksumOffset, checksumLength));
    if (!stored)
        return false;
    long unsignedSum = 0;
    long signedSum = 0;
    bool allZero = true;
    for (std::size_t at = 0; at < archiveSignatureLength; ++at) {
        const bool inField = at >= checksumOffset && at < checksumOffset + checksumLength;
        const char byte = inField ? ' ' : block[at];
        // The field is left out here, so a block holding nothing but the checksum 0400 is refused
        // too: that is 256, just what the field's eight blanks add up to.
        allZero = allZero && (inField || byte == '\0');
        // The sums part only at bytes from 0x80 up: 0xe9 adds 233 to this one and takes 23 from
        // the other.
        unsignedSum += static_cast<unsigned char>(byte);
        signedSum += static_cast<signed char>(byte);
    }
    return !allZero && (*stored == unsignedSum || *stored == signedSum);
}

ArchiveSignature archiveSignatureOf(std::string_view firstBytes) noexcept
{
    for (const Magic &magic : magics)
        if (firstBytes.starts_with(magic.bytes))
            return magic.signature;
    // bzip2: "BZh" and the block size, a digit from 1 to 9.
    if (firstBytes.size() >= 4 && firstBytes.starts_with("BZh") && firstBytes[3] >= '1' && firstBytes[3] <= '9')
        return ArchiveSignature::bzip2;
    return hasValidTarChecksum(firstBytes) ? ArchiveSignature::tar : ArchiveSignature::none;
}
