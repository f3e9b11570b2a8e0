/*
 * Checks when reading a supposed catalogue is given up as endless. The first test asks
 * readLooksEndless directly, with the default limits and made-up progress, so no gigabytes are
 * read. The second runs parseCatalogue on real text with limits small enough to pass, and looks at
 * both its verdict and the shared catalogue it fills.
 */
#include "catalogue/CatalogueReadLimit.h"

#include "catalogue/Catalogue.h"
#include "catalogue/ListingParser.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <sstream>
#include <string>

namespace {

// The 64-bit type matters: 4 * GiB is 2^32, which 32 bits cannot hold.
constexpr std::uint64_t MiB = std::uint64_t{1} << 20;
constexpr std::uint64_t GiB = std::uint64_t{1} << 30;

TEST(CatalogueReadLimitTest, AReadLooksEndlessPastFourGiBOrFiftyMillionLinesWithNoCatalogueLineInItsLastMiB)
{
    const CatalogueReadLimits limits;
    const struct
    {
        const char *what;
        // In order: the bytes read, the lines read, and the offset where the last catalogue line
        // ended, or nullopt if there was none.
        CatalogueReadProgress progress;
        bool endless;
    } cases[] = {
        {"4 GiB of no catalogue is not yet too much", {4 * GiB, 0, std::nullopt}, false},
        {"one byte more is", {4 * GiB + 1, 0, std::nullopt}, true},
        {"50,000,000 lines of no catalogue are not yet too many", {GiB, 50'000'000, std::nullopt}, false},
        {"one line more is", {GiB, 50'000'001, std::nullopt}, true},
        {"past 4 GiB with a catalogue line ended 1 MiB ago", {5 * GiB, 10, 5 * GiB - MiB}, false},
        {"past 4 GiB with the last catalogue line ended longer ago", {5 * GiB, 10, 5 * GiB - MiB - 1}, true},
        {"past the lines with a catalogue line just ended", {GiB, 60'000'000, GiB}, false},
        {"past the lines with the last catalogue line far back", {GiB, 60'000'000, GiB / 2}, true},
        {"a long catalogue within both bounds", {3 * GiB, 40'000'000, 0}, false},
    };
    // A bound has to be exceeded, not just reached, and a recent catalogue line outweighs it. At 5
    // GiB a line that ended exactly 1 MiB back still counts as recent; one byte further back it
    // does not.
    for (const auto &c : cases)
        EXPECT_EQ(readLooksEndless(c.progress, limits), c.endless) << c.what;
}

// The index makes each name unique, so the number of files in the catalogue equals the number of
// lines.
std::string memberLines(int count)
{
    std::string text;
    for (int index = 0; index < count; ++index)
        text += "-rw-r--r-- 1 user group 5 2024-01-01 12:00 file-" + std::to_string(index) + "\n";
    return text;
}

// The parser with small bounds: a catalogue that runs into what looks endless is no catalogue,
// one that goes on with catalogue lines past the bounds is read whole.
TEST(CatalogueReadLimitTest, ThePartsReadPastTheBoundsDecideWhetherAFileIsACatalogue)
{
    // Both bounds are within reach of the texts below: 30,000 member lines come to about 1.6
    // million bytes, past 1 MiB as well as past 10,000 lines.
    const CatalogueReadLimits small{.bytes = MiB, .lines = 10'000, .recentBytes = 256 * 1024};
    const struct
    {
        const char *what;
        std::string text;
        bool isCatalogue;
        // Whether the callback ran. It can be true for a text that turns out to be no catalogue,
        // once a catalogue line came first.
        bool filed;
    } cases[] = {
        {"zero bytes with no line end", std::string(3 * MiB, '\0'), false, false},
        {"a catalogue line, then zero bytes with no line end", memberLines(1) + std::string(3 * MiB, '\0'), false,
         true},
        {"a catalogue line, then more lines than the bound that are none", memberLines(1) + std::string(20'000, '\n'),
         true, true},
        {"a catalogue line, then lines that are none, past the bound and the last 256 KiB",
         memberLines(1) +
             [] {
                 // Each line has 41 bytes, so the 10,000 lines of the bound put the catalogue line
                 // some 410,000 bytes back, beyond the 256 KiB that count as recent. The 20,000
                 // bare line ends of the case before stay within them.
                 std::string junk;
                 for (int index = 0; index < 20'000; ++index)
                     junk += std::string(40, 'x') + "\n";
                 return junk;
             }(),
         false, true},
        {"catalogue lines past both bounds", memberLines(30'000), true, true},
    };

    for (const auto &c : cases) {
        // parseCatalogue fills the one shared catalogue, so each case starts by emptying it.
        clearCatalogue();
        std::istringstream input(c.text);
        bool filed = false;
        const CatalogueReading reading = parseCatalogue(
            input, [&filed] { filed = true; }, small);
        EXPECT_EQ(reading.isCatalogue, c.isCatalogue) << c.what;
        EXPECT_EQ(filed, c.filed) << c.what;
    }
    // Still holds the last case, as clearing comes at the start of each round; the case with
    // 30,000 members has to stay last.
    EXPECT_EQ(catalogueRoot.files.size(), 30'000u);
    clearCatalogue();
}

} // namespace
