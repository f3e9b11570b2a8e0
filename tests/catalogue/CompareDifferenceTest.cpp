/*
 * Checks compareDifference, which takes one line of the archiver's compare output and gives back a
 * path and the words about it, or nothing when the line reports no difference. The first test runs
 * a table of literal lines. The second builds its lines from the strings in archiverWords and from
 * appendEscapedName, so that writer and reader are held to the same words and the same escapes.
 */
#include "catalogue/CompareDifference.h"

#include "catalogue/ArchiverWords.h"
#include "catalogue/NameEscape.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

// One line of output and what must be read from it; expected is empty for a line that has to be
// passed over.
struct DifferenceCase
{
    std::string line;
    // The path stands here decoded, the words as they are in the line: the "hard" row keeps its
    // backslash and "n" instead of a line feed.
    std::optional<CompareDifference> expected;
};

const std::vector<DifferenceCase> differenceCases = {
    {"src/main.c: Contents differ", CompareDifference{"src/main.c", "Contents differ"}},
    {"docs/plain.txt: Mode differs", CompareDifference{"docs/plain.txt", "Mode differs"}},
    {"README: Size differs", CompareDifference{"README", "Size differs"}},
    {"link: File type differs", CompareDifference{"link", "File type differs"}},
    {"a/b: Mod time differs", CompareDifference{"a/b", "Mod time differs"}},
    {"hard: Not linked to other\\nname", CompareDifference{"hard", "Not linked to other\\nname"}},
    // A directory's name loses its "/"; escaped names are decoded.
    {"docs/old/: Mode differs", CompareDifference{"docs/old", "Mode differs"}},
    {"new\\nline.txt: Contents differ", CompareDifference{"new\nline.txt", "Contents differ"}},
    {"\\040leading blank: Uid differs", CompareDifference{" leading blank", "Uid differs"}},
    {"a: b: Gid differs", CompareDifference{"a: b", "Gid differs"}},
    // A missing file is the archiver's warning.
    {"TAR.EXE: d/b.txt: Warning: Cannot stat: No such file or directory",
     CompareDifference{"d/b.txt", "Warning: Cannot stat: No such file or directory"}},
    {"TAR.EXE: back\\\\slash: Warning: Cannot stat: No such file or directory",
     CompareDifference{"back\\slash", "Warning: Cannot stat: No such file or directory"}},
    // Lines that report no difference.
    {"src/main.c", std::nullopt},
    {"", std::nullopt},
    {": Contents differ", std::nullopt},
    {"TAR.EXE: : Warning: Cannot stat: No such file or directory", std::nullopt},
    {"TAR.EXE: x: Cannot open: Permission denied", std::nullopt},
    {"TAR.EXE: x: Mode differs", std::nullopt},
    {"TAR.EXE: Removing leading `/' from member names", std::nullopt},
    {"Kobrant: The archiver ended with result code 1", std::nullopt},
    {"contents differ", std::nullopt},
};

TEST(CompareDifferenceTest, GivesThePathAndTheWordsOfEachDifferenceLine)
{
    for (const DifferenceCase &test : differenceCases) {
        const std::optional<CompareDifference> found = compareDifference(test.line);
        // ASSERT ends the test here on a mismatch, because the block below reads through both
        // optionals and needs each to hold a value.
        ASSERT_EQ(found.has_value(), test.expected.has_value()) << test.line;
        if (found) {
            EXPECT_EQ(found->path, test.expected->path) << test.line;
            EXPECT_EQ(found->words, test.expected->words) << test.line;
        }
    }
}

// Every word the archiver writes of a difference, in the line it writes it in (the escaped name, then
// the words; the prefix first for a message), is read back as the archiver meant it.
TEST(CompareDifferenceTest, ReadsBackEveryDifferenceTheArchiverWrites)
{
    using namespace archiverWords;
    std::vector<std::string> written(differences.begin(), differences.end());
    // This difference ends in a name, so one is added by hand. Its backslash stands before an "n",
    // and would become a line feed if the words were decoded like the path.
    written.push_back(std::string(notLinkedTo) + "src/other\\name");
    // The names cover the plain case, the escapes, and a ": " inside the name: splitting at the
    // first one would give "dir/with" instead of the whole path.
    for (const std::string_view name : {"src/a.c", "back\\slash/new\nline", "dir/with: colon"}) {
        std::string member;
        appendEscapedName(member, name);
        for (const std::string &words : written) {
            const std::optional<CompareDifference> found = compareDifference(member + std::string(nameEnd) + words);
            ASSERT_TRUE(found.has_value()) << member << " / " << words;
            EXPECT_EQ(found->path, name);
            EXPECT_EQ(found->words, words);
        }
        // A missing file is reported as a message, so the prefix goes before the name, and must
        // not end up in the path.
        const std::optional<CompareDifference> missing =
            compareDifference(std::string(prefix) + member + std::string(nameEnd) + std::string(missingFile));
        ASSERT_TRUE(missing.has_value()) << member;
        EXPECT_EQ(missing->path, name);
        EXPECT_EQ(missing->words, missingFile);
    }
}

} // namespace
