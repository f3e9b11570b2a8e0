/*
 * Checks how much work a job expects from the catalogue: the members and bytes below a marked
 * directory, and the bytes that one member line of the archiver's output stands for. Both tests
 * read the shared catalogue that the fixture fills and clears.
 */
#include "jobs/ExpectedWork.h"

#include "catalogue/Catalogue.h"

#include <gtest/gtest.h>

#include <optional>
#include <string_view>

namespace {

class ExpectedWorkTest : public testing::Test
{
protected:
    void SetUp() override
    {
        createDirectoryPath("docs/old/");
        createDirectoryPath("docs/empty/");
        addFilePath("docs/plain.txt", {10, unknownModified});
        addFilePath("docs/back\\slash.txt", {20, unknownModified});
        addFilePath("docs/new\nline.txt", {30, unknownModified});
        addFilePath("docs/old/notes.txt", {40, unknownModified});
        addFilePath("docs/unknown.txt");
        addFilePath("README", {5, unknownModified});
        // Comes after the last entry is added, so that the totals cover all of them.
        computeDirectoryTotals();
    }

    // The catalogue outlives the fixture; entries left in it would reach the next test.
    void TearDown() override { clearCatalogue(); }
};

TEST_F(ExpectedWorkTest, AMarkedDirectoryExpectsItselfAndEverythingBelow)
{
    const ExpectedWork work = workBelow(*findDirectory("docs/"));
    EXPECT_EQ(work.members, 8u); // docs/, old/, empty/ and five files
    EXPECT_EQ(work.bytes, 100u);
}

struct MemberCase
{
    std::string_view line;
    // Zero means a known member that adds no bytes, such as a directory or a file of unknown size;
    // nullopt means the line matches nothing in the catalogue, as "docs/old" without its slash.
    std::optional<std::uint64_t> bytes;
};

// Member lines as TAR.EXE -v writes them: names escaped, directories ending in "/".
constexpr MemberCase memberCases[] = {
    {"docs/plain.txt", 10},
    {"docs/back\\\\slash.txt", 20},
    {"docs/new\\nline.txt", 30},
    {"docs/old/notes.txt", 40},
    {"docs/unknown.txt", 0},
    {"README", 5},
    {"docs/", 0},
    {"docs/old/", 0},
    {"docs/link to plain", std::nullopt},
    {"docs/gone/", std::nullopt},
    {"gone/file", std::nullopt},
    {"docs/old", std::nullopt},
    {"docs/bad\\escape", std::nullopt},
};

TEST_F(ExpectedWorkTest, AMemberLineCountsWhatTheCatalogueHoldsOfIt)
{
    for (const MemberCase &member : memberCases)
        EXPECT_EQ(catalogueMemberBytes(member.line), member.bytes) << member.line;
}

} // namespace
