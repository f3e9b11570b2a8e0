/*
 * Builds an archive whose members aim outside the extraction directory, through absolute names,
 * "..", and symbolic or hard links, and runs TAR.EXE on it. The fixture makes two sibling
 * directories, one to work in and one that must stay as it was, and takes a snapshot of the second
 * before a test runs anything. One test extracts and checks both what was refused and what still
 * landed inside; the other compares and lists. Both end up in the same check of the outside
 * directory.
 */
#include "tests/tools/tar/program/TarHarness.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace {

using namespace tarharness;
namespace fs = std::filesystem;

// Members that try to write outside the directory they are extracted into. argv: archive, the
// absolute path of a directory outside.
const char *const pythonHostile = R"PY(
outside = sys.argv[2]
with tarfile.open(sys.argv[1], 'w', format=tarfile.GNU_FORMAT) as t:
    member(t, outside + '/absolute', b'absolute')                 # lands inside, without its leading "/"
    member(t, '../climb', b'climb')
    member(t, 'a/../../climb2', b'climb2')
    member(t, 'escape', kind=tarfile.SYMTYPE, link=outside)
    member(t, 'escape/through-link', b'through')
    member(t, 'relative', kind=tarfile.SYMTYPE, link='../outside')
    member(t, 'relative/through-relative', b'through')
    member(t, 'hard-absolute', kind=tarfile.LNKTYPE, link=outside + '/secret')
    member(t, 'hard-climb', kind=tarfile.LNKTYPE, link='../outside/secret')
    member(t, 'hard-through-link', kind=tarfile.LNKTYPE, link='escape/secret')
    member(t, 'replaced', kind=tarfile.SYMTYPE, link=outside + '/victim')
    member(t, 'replaced', b'written over the link, not through it')
    member(t, 'preexisting/through', b'through')
    member(t, 'escape', kind=tarfile.DIRTYPE)                       # a directory over the link
    member(t, 'escape/inside', b'inside')
    member(t, 'ok', b'fine')
)PY";

class Hostile : public testing::Test
{
protected:
    void SetUp() override
    {
        outside = scratch.make("outside");
        work = scratch.make("work");
        writeFile(outside / "secret", "secret");
        writeFile(outside / "victim", "victim");
        // This link is on disk before the run and not from the archive, so refusing only links
        // that the run itself made would not be enough.
        fs::create_directory_symlink(outside, work / "preexisting");
        python(pythonHostile, {(scratch / "hostile.tar").string(), outside.string()});
        // Taken last, since "secret" and "victim" must be part of the state compared against.
        before = snapshot(outside);
    }

    void expectOutsideUntouched()
    {
        EXPECT_EQ(differences(before, snapshot(outside)), "");
        struct stat status = {};
        ASSERT_EQ(lstat((outside / "secret").c_str(), &status), 0);
        // A hard link to "secret" made inside work would leave its content alone but raise this
        // count to 2.
        EXPECT_EQ(status.st_nlink, 1u);
        // Both names resolve to the parent of work, which the snapshot of outside doesn't cover:
        // a/../../climb2 goes from a to work, then to scratch.
        EXPECT_FALSE(fs::exists(scratch / "climb"));
        EXPECT_FALSE(fs::exists(scratch / "climb2"));
    }

    ScratchDirectory scratch;
    fs::path outside;
    fs::path work;
    TreeSnapshot before;
};

TEST_F(Hostile, ExtractionWritesNothingOutside)
{
    const RunResult result = tarExe({"-p", "-E", "-x", "-f", (scratch / "hostile.tar").string()}, inDirectory(work));
    EXPECT_EQ(result.code, 1);
    expectOutsideUntouched();

    // Without its leading "/", since joining an absolute path to work would discard work.
    const std::string outsideName = outside.string().substr(1);
    EXPECT_EQ(readFile(work / outsideName / "absolute"), "absolute");
    EXPECT_EQ(readFile(work / "replaced"), "written over the link, not through it");
    // symlink_status does not follow links, so a link left pointing at a directory would fail
    // here.
    EXPECT_TRUE(fs::is_directory(fs::symlink_status(work / "escape")));
    EXPECT_EQ(readFile(work / "escape" / "inside"), "inside");
    EXPECT_EQ(readFile(work / "ok"), "fine");
    EXPECT_TRUE(fs::is_symlink(work / "preexisting"));

    const std::string &err = result.err;
    // Each text is searched for on its own, so neither order nor further messages matter.
    for (const char *expected :
         {"TAR.EXE: Removing leading `/' from member names", "TAR.EXE: ../climb: Member name contains '..'",
          "TAR.EXE: a/../../climb2: Member name contains '..'",
          "TAR.EXE: escape/through-link: Cannot open: 'escape' is a symbolic link",
          "TAR.EXE: relative/through-relative: Cannot open: 'relative' is a symbolic link",
          "TAR.EXE: Removing leading `/' from hard link targets",
          "TAR.EXE: hard-climb: Cannot hard link to '../outside/secret': Link target contains '..'",
          "TAR.EXE: hard-through-link: Cannot hard link to 'escape/secret': Cannot open: 'escape' is a symbolic link",
          "TAR.EXE: preexisting/through: Cannot open: 'preexisting' is a symbolic link"})
        EXPECT_NE(err.find(expected), std::string::npos) << expected << "\n" << err;
}

TEST_F(Hostile, CompareAndListReadWithoutHarm)
{
    const RunResult compared = tarExe({"-d", "-f", (scratch / "hostile.tar").string()}, inDirectory(work));
    // Work holds only the "preexisting" link here, so members are missing from disk and the
    // comparison finds differences.
    EXPECT_EQ(compared.code, 1);
    const RunResult listed = tarExe({"-t", "-R", "-f", (scratch / "hostile.tar").string()}, inDirectory(work));
    EXPECT_EQ(listed.code, 0);
    // One line for each member call in the script; "replaced" and "escape" are stored twice and
    // count twice.
    EXPECT_EQ(lines(listed.out).size(), 16u);
    expectOutsideUntouched();
}

} // namespace
