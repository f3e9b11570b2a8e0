#include "catalogue/CatalogueFit.h"

#include "tests/support/TestFiles.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>

namespace {

using Verdict = CatalogueFit::Verdict;
using namespace std::string_literals;

std::string fixture(const std::string &name)
{
    return readFile(std::filesystem::path(KOBRANT_TEST_DATA) / name);
}

std::optional<FitSamples> samplesOf(const std::string &catalogue)
{
    std::istringstream in(catalogue);
    return catalogueFitSamples(in);
}

// Reads from `archive` as a file of its bytes would be read, counting the reads.
struct ArchiveFile
{
    std::string archive;
    int reads = 0;

    ArchiveBytesReader reader()
    {
        return [this](std::uint64_t offset, std::size_t length) {
            ++reads;
            return offset >= archive.size() ? std::string() : archive.substr(offset, length);
        };
    }
};

CatalogueFit check(const std::string &catalogue, const std::string &archive)
{
    const std::optional<FitSamples> samples = samplesOf(fixture(catalogue));
    EXPECT_TRUE(samples.has_value()) << catalogue;
    ArchiveFile file{fixture(archive)};
    return samples ? checkCatalogueFit(*samples, file.reader()) : CatalogueFit{};
}

// The archives were made with GNU tar (-b1, in GNU's and in the pax format) from one small tree
// with a long path; their catalogues by GNU tar -tvR and by TAR.EXE -t -R. The stale catalogue is
// GNU tar's of the same tree when etc/hosts was larger, the foreign one of another tree.
TEST(CatalogueFitTest, TellsFittingStaleAndForeignCatalogues)
{
    struct Case
    {
        const char *catalogue;
        const char *archive;
        Verdict verdict;
        std::uint64_t block = 0;
        std::string expected;
        const char *found = "";
    };
    const Case cases[] = {
        {"fit-gnu-tvR.dir", "fit.tar", Verdict::fits, 0, {}},
        {"fit-tarexe-tR.dir", "fit.tar", Verdict::fits, 0, {}},
        {"fit-pax-tvR.dir", "fit-pax.tar", Verdict::fits, 0, {}},
        {"fit-pax-tarexe-tR.dir", "fit-pax.tar", Verdict::fits, 0, {}},
        // The members after the larger file lie further on: block 21 is now inside a file's data.
        {"fit-stale-tvR.dir", "fit.tar", Verdict::misfit, 21, "./home/", ""},
        {"fit-foreign-tvR.dir", "fit.tar", Verdict::misfit, 1, "./var/", "./deep/"},
        // One archive's blocks in the other's catalogue: the pax archive has extension headers
        // where GNU's has members.
        {"fit-tarexe-tR.dir", "fit-pax.tar", Verdict::misfit, 3,
         "./deep/" + std::string(60, 'd') + "/" + std::string(50, 'e') + "/", "./deep/"},
    };
    for (const Case &c : cases) {
        const CatalogueFit fit = check(c.catalogue, c.archive);
        EXPECT_EQ(fit.verdict, c.verdict) << c.catalogue << " on " << c.archive;
        if (c.verdict != Verdict::misfit)
            continue;
        EXPECT_EQ(fit.block, c.block) << c.catalogue;
        EXPECT_EQ(fit.expected, c.expected) << c.catalogue;
        EXPECT_EQ(fit.found, c.found) << c.catalogue;
    }
}

TEST(CatalogueFitTest, ReadsOnlyAHandfulOfHeaders)
{
    // A catalogue of 100,000 members of one name, one per block, and an archive of their headers.
    std::string catalogue;
    std::string archive;
    const std::string header = fixture("fit.tar").substr(14 * 512, 512); // ./etc/hosts
    for (int member = 0; member < 100000; ++member) {
        catalogue += "blk " + std::to_string(member) + " -rw-r--r-- 1 root root 2 2024-01-01 00:00 ./etc/hosts\r\n";
        archive += header;
    }
    const std::optional<FitSamples> samples = samplesOf(catalogue);
    ASSERT_TRUE(samples.has_value());
    ASSERT_EQ(samples->samples.size(), 5U);
    EXPECT_EQ(samples->samples.front().block, 0U);
    EXPECT_EQ(samples->samples.back().block, 99999U);
    ArchiveFile file{archive};
    const CatalogueFit fit = checkCatalogueFit(*samples, file.reader());
    EXPECT_EQ(fit.verdict, Verdict::fits) << fit.block << " " << fit.expected << " " << fit.found;
    EXPECT_EQ(file.reads, 5);
}

TEST(CatalogueFitTest, OnlyBlockNumberedCataloguesAreChecked)
{
    for (const char *catalogue : {"gnu-tv.dir", "tarexe-t.dir", "bsdtar-tv.dir"})
        EXPECT_FALSE(samplesOf(fixture(catalogue)).has_value()) << catalogue;
    EXPECT_FALSE(samplesOf("not a catalogue\n").has_value());
    // A block-numbered catalogue of an empty archive has nothing to check, which tells nothing.
    const std::optional<FitSamples> empty = samplesOf("block 0: ** Block of NULs **\n");
    ASSERT_TRUE(empty.has_value());
    ArchiveFile file{fixture("fit.tar")};
    EXPECT_EQ(checkCatalogueFit(*empty, file.reader()).verdict, Verdict::unsure);
}

// The block with its size field replaced by `size` and its checksum made anew.
std::string withSize(std::string archive, std::size_t block, const std::string &size)
{
    const std::size_t at = block * 512;
    archive.replace(at + 124, 12, size);
    archive.replace(at + 148, 8, 8, ' ');
    long sum = 0;
    for (std::size_t byte = at; byte < at + 512; ++byte)
        sum += static_cast<unsigned char>(archive[byte]);
    char field[32];
    std::snprintf(field, sizeof field, "%06lo", sum);
    archive.replace(at + 148, 7, field, 7);
    return archive;
}

TEST(CatalogueFitTest, HostileArchivesEndInAVerdict)
{
    const std::string pax = fixture("fit-pax.tar");
    struct Case
    {
        const char *what;
        const char *catalogue;
        std::string archive;
        Verdict verdict;
    };
    const Case cases[] = {
        {"empty file", "fit-tarexe-tR.dir", "", Verdict::misfit},
        {"cut after the first header", "fit-tarexe-tR.dir", fixture("fit.tar").substr(0, 512), Verdict::misfit},
        {"zeros", "fit-tarexe-tR.dir", std::string(64 * 512, '\0'), Verdict::misfit},
        // The first member's pax header claims a body of 8 GiB: that member cannot be told, the
        // others still fit.
        {"huge extension", "fit-pax-tarexe-tR.dir", withSize(pax, 0, "100000000000"), Verdict::fits},
        {"extension past the end", "fit-pax-tarexe-tR.dir", withSize(pax, 0, "000000777777"), Verdict::misfit},
        {"base-256 size", "fit-pax-tarexe-tR.dir", withSize(pax, 0, "\x80\0\0\0\0\0\0\0\0\0\0\x01"s), Verdict::fits},
    };
    for (const Case &c : cases) {
        const std::optional<FitSamples> samples = samplesOf(fixture(c.catalogue));
        ASSERT_TRUE(samples.has_value());
        ArchiveFile file{c.archive};
        EXPECT_EQ(checkCatalogueFit(*samples, file.reader()).verdict, c.verdict) << c.what;
    }
}

} // namespace
