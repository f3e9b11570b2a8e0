#include "jobs/ArchiveChoice.h"
#include "jobs/ArchiverArguments.h"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>

namespace {

const std::string catalogue = "/backup/full.dir";
const std::string listFile = "/proc/self/fd/3";
// The arguments of a job with the default options and no archive named.
const std::vector<std::string> withoutArchive = {"-p", "-pp", "-v", "-D" + catalogue, "-x", "-T", listFile};

struct ChoiceCase
{
    const char *name;
    const char *tapeVariable; // null: TAPE unset
    std::string archive;      // what the Archive field holds
    std::optional<std::string> named;
};

void PrintTo(const ChoiceCase &choice, std::ostream *out)
{
    *out << choice.name;
}

class ArchiveChoiceTest : public ::testing::TestWithParam<ChoiceCase>
{};

// The archive the archiver and the tape utility would find by themselves is not named: their
// argument vector is the one of a job without an Archive field. Any other comes as "-f" and its
// path, one argument however it is spelled, before the catalogue.
TEST_P(ArchiveChoiceTest, NamesTheArchiveOnlyWhenTapeNamesAnother)
{
    const ChoiceCase &choice = GetParam();
    const std::string named = archiveToName(choice.archive, choice.tapeVariable);
    EXPECT_EQ(named, choice.named.value_or(""));

    const std::vector<std::string> arguments =
        buildArchiverArguments(Settings{}, catalogue, listFile, ExistingFiles::replace, named);
    std::vector<std::string> expected = withoutArchive;
    if (choice.named)
        expected.insert(expected.begin() + 3, {"-f", *choice.named});
    EXPECT_EQ(arguments, expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ArchiveChoiceTest,
    ::testing::Values(
        ChoiceCase{"TapeSetAndTheFieldAsItSays", "/dev/st1", "/dev/st1", std::nullopt},
        ChoiceCase{"TapeUnsetAndTheDefaultDevice", nullptr, "/dev/nst0", std::nullopt},
        ChoiceCase{"EmptyTapeCountsAsUnset", "", "/dev/nst0", std::nullopt},
        ChoiceCase{"AFileWithTapeUnset", nullptr, "/srv/home.tar", "/srv/home.tar"},
        ChoiceCase{"TheDefaultDeviceWhileTapeNamesAnother", "/dev/st1", "/dev/nst0", "/dev/nst0"},
        ChoiceCase{"AnotherSpellingOfTheSameFileIsNamed", "/srv/home.tar", "/srv//home.tar", "/srv//home.tar"},
        ChoiceCase{"BlanksAndBytesStayOneArgument", nullptr, "/srv/my caf\xe9.tar.gz", "/srv/my caf\xe9.tar.gz"}),
    [](const ::testing::TestParamInfo<ChoiceCase> &info) { return std::string(info.param.name); });

} // namespace
