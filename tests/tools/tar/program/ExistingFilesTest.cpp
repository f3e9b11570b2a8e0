// Extracting over files already there, keeping them with --skip-old-files or with
// --keep-newer-files when they are not older than the member: TAR.EXE beside GNU tar on the same
// trees, the tree, the messages and the result code alike.
#include "tests/tools/tar/program/TarHarness.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace tarharness;
namespace fs = std::filesystem;

// Every member at 2020-01-01: a folder, two files, a link and a file that is not on disk yet.
const char *const archiveScript = R"PY(
with tarfile.open(sys.argv[1], 'w', format=tarfile.GNU_FORMAT) as t:
    member(t, 'd/', kind=tarfile.DIRTYPE, mode=0o755, mtime=1577836800)
    member(t, 'd/newer', b'archived newer\n', mtime=1577836800)
    member(t, 'd/older', b'archived older\n', mtime=1577836800)
    member(t, 'd/same', b'archived same\n', mtime=1577836800)
    member(t, 'd/link', kind=tarfile.SYMTYPE, link='newer', mtime=1577836800)
    member(t, 'd/new', b'archived new\n', mtime=1577836800)
)PY";

// What is on disk before: a file newer than its member, one older, one of the same age, and a
// link older than its member.
void prepareTarget(const fs::path &top)
{
    shell("mkdir -p d && printf 'disk newer\\n' > d/newer && touch -d '2030-01-01 00:00:00 UTC' d/newer && "
          "printf 'disk older\\n' > d/older && touch -d '2010-01-01 00:00:00 UTC' d/older && "
          "printf 'disk same\\n' > d/same && touch -d '2020-01-01 00:00:00 UTC' d/same && "
          "ln -s older d/link && touch -h -d '2010-01-01 00:00:00 UTC' d/link",
          top);
}

// GNU tar's messages as TAR.EXE writes them: its own name, C quotes.
std::vector<std::string> asTarExe(const std::string &gnuMessages)
{
    std::vector<std::string> converted;
    for (std::string line : lines(gnuMessages)) {
        if (line.starts_with("tar: "))
            line = "TAR.EXE: " + line.substr(5);
        converted.push_back(line);
    }
    return converted;
}

// The archive, and two targets with the same files already on disk: one for TAR.EXE, one for GNU tar.
struct TwoTargets
{
    TwoTargets()
    {
        python(archiveScript, {archive.string()});
        prepareTarget(ours);
        prepareTarget(gnu);
    }

    ScratchDirectory scratch;
    const fs::path archive = scratch / "a.tar";
    const fs::path ours = scratch.make("ours");
    const fs::path gnu = scratch.make("gnu");
};

struct Case
{
    const char *name;
    std::vector<std::string> switches;
};

class ExistingFilesTest : public testing::TestWithParam<Case>
{};

TEST_P(ExistingFilesTest, KeepsWhatGnuTarKeeps)
{
    const TwoTargets scene;
    const fs::path &archive = scene.archive;
    const fs::path &ours = scene.ours;
    const fs::path &gnu = scene.gnu;

    std::vector<std::string> arguments = {"-v", "-x", "-f", archive.string()};
    arguments.insert(arguments.begin(), GetParam().switches.begin(), GetParam().switches.end());
    const RunResult result = tarExe(arguments, inDirectory(ours));
    std::vector<std::string> gnuArguments = {"tar"};
    gnuArguments.insert(gnuArguments.end(), arguments.begin(), arguments.end());
    RunOptions inGnu = inDirectory(gnu);
    inGnu.environment = {{"LC_ALL", "C"}};
    const RunResult expected = run(gnuArguments, inGnu);

    EXPECT_EQ(result.code, expected.code) << expected.err;
    EXPECT_EQ(lines(result.err), asTarExe(expected.err));
    EXPECT_EQ(lines(result.out), lines(expected.out));
    EXPECT_EQ(differences(snapshot(gnu, {"d"}), snapshot(ours, {"d"})), "");
}

INSTANTIATE_TEST_SUITE_P(Switches, ExistingFilesTest,
                         testing::Values(Case{"Replace", {}}, Case{"SkipOldFiles", {"--skip-old-files"}},
                                         Case{"KeepNewerFiles", {"--keep-newer-files"}}),
                         [](const testing::TestParamInfo<Case> &info) { return std::string(info.param.name); });

// Without -v GNU tar skips old files without a word; newer ones it names all the same.
TEST(ExistingFilesQuietTest, SaysAsMuchAsGnuTarWithoutVerbose)
{
    for (const char *keep : {"--skip-old-files", "--keep-newer-files"}) {
        SCOPED_TRACE(keep);
        const TwoTargets scene;
        const fs::path &archive = scene.archive;
        const fs::path &ours = scene.ours;
        const fs::path &gnu = scene.gnu;
        const RunResult result = tarExe({keep, "-E", "-x", "-f", archive.string()}, inDirectory(ours));
        RunOptions inGnu = inDirectory(gnu);
        inGnu.environment = {{"LC_ALL", "C"}};
        const RunResult expected = run({"tar", keep, "-x", "-f", archive.string()}, inGnu);
        EXPECT_EQ(result.code, expected.code);
        EXPECT_EQ(lines(result.err), asTarExe(expected.err));
        EXPECT_EQ(differences(snapshot(gnu, {"d"}), snapshot(ours, {"d"})), "");
    }
}

} // namespace
