/*
 * Checks that archiveSignatureOf names the compressor or tar format from the first bytes of a
 * file, and answers none for anything else. Compressors are told by their magic bytes, a tar
 * header also by its checksum, so the test builds headers with right and wrong checksums from one
 * real archive.
 */
#include "catalogue/ArchiveSignature.h"

#include "tests/support/TestFiles.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

namespace {

using namespace std::string_literals;

std::string fixture(const std::string &name)
{
    return readFile(std::filesystem::path(KOBRANT_TEST_DATA) / name);
}

// A header block of GNU tar's archive with its checksum field replaced by `checksum`.
std::string withChecksum(std::string block, const std::string &checksum)
{
    // The field is 8 bytes at offset 148. The replacement must also be 8 bytes, or everything
    // behind it shifts.
    block.replace(148, 8, checksum);
    return block;
}

TEST(ArchiveSignatureTest, TellsArchivesByTheirFirstBytes)
{
    const std::string header = fixture("fit.tar").substr(0, archiveSignatureLength);
    ASSERT_EQ(header.size(), archiveSignatureLength);
    std::string v7 = header;
    // Clears the 6 bytes of magic and 2 of version at offset 257, which leaves the checksum as the
    // only sign of a tar header.
    v7.replace(257, 8, std::string(8, '\0'));
    // The sum of the v7 block: GNU tar's less what its magic and version held.
    long v7Sum = 0;
    // By tar's rule the checksum field itself counts as eight blanks while the block is summed.
    for (std::size_t at = 0; at < v7.size(); ++at)
        v7Sum += at >= 148 && at < 156 ? ' ' : static_cast<unsigned char>(v7[at]);
    char v7Field[32];
    std::snprintf(v7Field, sizeof v7Field, "%06lo", v7Sum);
    // Six octal digits, a NUL and a blank fill the 8 bytes. The s suffix keeps the NUL, at which a
    // plain literal would end.
    v7 = withChecksum(v7, std::string(v7Field) + "\0 "s);

    struct Case
    {
        const char *what;
        std::string bytes;
        ArchiveSignature expected;
    };
    // The refused rows sit just beside the accepted ones: "BZh" needs a digit from 1 to 9, 8 is no
    // octal digit, and 511 bytes are one short of a header block. In a block of zeros the blanks
    // of the checksum field add up to 8 * 32 = 256, octal 400, so "000400" is the right sum and
    // the block is refused all the same.
    const Case cases[] = {
        // The first bytes of each compressor's output for the same archive.
        {"gzip", "\x1f\x8b\x08\x08\xf6\xde\x2e\x6b"s, ArchiveSignature::gzip},
        {"bzip2", "BZh91AY&"s, ArchiveSignature::bzip2},
        {"xz",
         "\xfd"
         "7zXZ\0\0\x04"s,
         ArchiveSignature::xz},
        {"zstd", "\x28\xb5\x2f\xfd\x64\x00\x2f\xbd"s, ArchiveSignature::zstd},
        {"lz4", "\x04\x22\x4d\x18\x64\x40\xa7\x2a"s, ArchiveSignature::lz4},
        {"lz4 legacy", "\x02\x21\x4c\x18\x00\x00"s, ArchiveSignature::lz4},
        {"lzip", "LZIP\x01\x8e\x00\x17"s, ArchiveSignature::lzip},
        {"GNU tar", header, ArchiveSignature::tar},
        {"tar without magic", v7, ArchiveSignature::tar},
        {"bzip2 without its block size", "BZh0rest"s, ArchiveSignature::none},
        {"checksum off by one", withChecksum(header, "0000000\0"s), ArchiveSignature::none},
        {"checksum not octal", withChecksum(header, "12345678"s), ArchiveSignature::none},
        {"tar header cut short", header.substr(0, 511), ArchiveSignature::none},
        {"block of zeros", std::string(512, '\0'), ArchiveSignature::none},
        {"zeros with a blank checksum", withChecksum(std::string(512, '\0'), "000400\0 "s), ArchiveSignature::none},
        {"catalogue", fixture("fit-tarexe-tR.dir").substr(0, 512), ArchiveSignature::none},
        {"empty file", ""s, ArchiveSignature::none},
        {"one byte of gzip's magic", "\x1f"s, ArchiveSignature::none},
    };
    for (const Case &c : cases)
        EXPECT_EQ(archiveSignatureOf(c.bytes), c.expected) << c.what;
}

} // namespace
