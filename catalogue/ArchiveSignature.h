#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

// What the first bytes of a file say it is, when it is an archive: a tar header or a compressed
// stream of one of the kinds the archiver reads. Told by the content alone, never by the name.
enum class ArchiveSignature : std::uint8_t {
    none,
    tar,
    gzip,
    bzip2,
    xz,
    zstd,
    lz4,
    lzip,
};

// How many bytes at the start of a file archiveSignatureOf looks at: one tar header block.
inline constexpr std::size_t archiveSignatureLength = 512;

// The kind of archive that `firstBytes`, the start of a file (archiveSignatureLength bytes, or
// the whole file when it is shorter), begins with. A tar header is told by its checksum, which
// must be a valid octal number equal to the sum of the block's bytes with the checksum field
// counted as blanks (unsigned, or signed as old archivers summed them), and a block of zeros
// is none: a text file cannot pass by accident, whatever it holds at the magic's place. A
// compressed stream is told by its magic number.
ArchiveSignature archiveSignatureOf(std::string_view firstBytes) noexcept;

// Whether a header can be read at a block's offset in the archive file itself: a plain tar.
constexpr bool isSeekable(ArchiveSignature signature) noexcept
{
    return signature == ArchiveSignature::tar;
}

// Whether the block's checksum field holds the sum of its bytes (see archiveSignatureOf).
bool hasValidTarChecksum(std::string_view block) noexcept;
