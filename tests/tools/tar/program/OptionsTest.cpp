/*
 * Runs TAR.EXE with different options over one archive and looks at the tree, the messages and the
 * result code. The fixture fixes the umask and writes the archive before each test; the tests then
 * extract into separate subdirectories of the scratch directory, so that two runs can be compared
 * side by side. Permissions, owners, record sizes, selection by name and extraction over existing
 * files are covered this way. The sparse file test stands outside the fixture and has GNU tar
 * write its archives.
 */
#include "tests/tools/tar/program/TarHarness.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace {

using namespace tarharness;
namespace fs = std::filesystem;

// Has modes that a umask changes and modes it leaves alone, two names that differ in case only,
// and a name with a newline. The 300 numbered files grow by 97 bytes each, from empty to 29003, so
// their ends fall at many places within a block, and their fill byte changes from one file to the
// next, which makes misplaced data visible.
const char *const pythonArchive = R"PY(
with tarfile.open(sys.argv[1], 'w', format=tarfile.PAX_FORMAT) as t:
    member(t, 'top', kind=tarfile.DIRTYPE, mode=0o750)
    member(t, 'top/open', b'o', mode=0o777)
    member(t, 'top/private', b'p', mode=0o600)
    member(t, 'top/setuid', b's', mode=0o4755, uid=1234, gid=4321, uname='', gname='')
    member(t, 'top/shared', kind=tarfile.DIRTYPE, mode=0o2775, uid=1234, gid=4321, uname='', gname='')
    member(t, 'top/readme', b'lower')
    member(t, 'top/README', b'upper')
    member(t, 'top/new\nline', b'n')
    for i in range(300):
        member(t, 'top/many/file%03d' % i, bytes([i % 256]) * (i * 97))
)PY";

class Options : public testing::Test
{
protected:
    void SetUp() override
    {
        // The umask belongs to the process and is inherited by the programs it starts. The modes
        // expected without -p are worked out for 022, whatever the caller's umask was.
        previousUmask = umask(022);
        archive = scratch / "a.tar";
        python(pythonArchive, {archive.string()});
    }
    // Later tests in the same process would otherwise go on with 022.
    void TearDown() override { umask(previousUmask); }

    // Uses lstat, so a symbolic link is not followed. The mask keeps the set-id and sticky bits
    // beside the permissions and drops the file type. A path that is not there gives 0 from the
    // zeroed struct, which matches none of the modes expected here.
    mode_t modeOf(const fs::path &path)
    {
        struct stat status = {};
        lstat(path.c_str(), &status);
        return status.st_mode & 07777;
    }

    // Extracts the fixture's archive in the new directory scratch/name, with the given options in
    // front of -x and -f.
    RunResult extractInto(const std::string &name, std::vector<std::string> arguments)
    {
        arguments.insert(arguments.end(), {"-x", "-f", archive.string()});
        return tarExe(arguments, inDirectory(scratch.make(name)));
    }

    ScratchDirectory scratch;
    fs::path archive;
    mode_t previousUmask = 0;
};

TEST_F(Options, PermissionsAreTheArchivesOnlyWithP)
{
    ASSERT_EQ(extractInto("plain", {"-E"}).code, 0);
    ASSERT_EQ(extractInto("kept", {"-E", "-p"}).code, 0);
    // With umask 022, 0777 becomes 0755 unless -p is given; 0750 and 0600 have none of the masked
    // bits and come out alike in both runs.
    const struct
    {
        const char *path;
        mode_t plain;
        mode_t kept;
    } cases[] = {{"top", 0750, 0750}, {"top/open", 0755, 0777}, {"top/private", 0600, 0600}};
    for (const auto &c : cases) {
        EXPECT_EQ(modeOf(scratch / "plain" / c.path), c.plain) << c.path;
        EXPECT_EQ(modeOf(scratch / "kept" / c.path), c.kept) << c.path;
    }
}

TEST_F(Options, OwnersAndSetIdBitsOnlyWithPpAsRoot)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "restoring owners needs root";
    // Both runs have -p, so a difference between the trees comes from -pp.
    ASSERT_EQ(extractInto("modes", {"-E", "-p"}).code, 0);
    ASSERT_EQ(extractInto("owners", {"-E", "-p", "-pp"}).code, 0);
    // Without the owner, a set-id bit would hand root's rights to whoever runs the file.
    EXPECT_EQ(modeOf(scratch / "modes/top/setuid"), 0755u);
    // The set-group-id bit is gone, but the group's write bit stays, which shows that -p still
    // overrides the umask.
    EXPECT_EQ(modeOf(scratch / "modes/top/shared"), 0775u);
    EXPECT_EQ(modeOf(scratch / "owners/top/setuid"), 04755u);
    EXPECT_EQ(modeOf(scratch / "owners/top/shared"), 02775u);
    struct stat status = {};
    ASSERT_EQ(lstat((scratch / "owners/top/setuid").c_str(), &status), 0);
    // The archive has empty owner and group names for this member, so the numeric ids are what can
    // be restored.
    EXPECT_EQ(status.st_uid, 1234u);
    EXPECT_EQ(status.st_gid, 4321u);
    ASSERT_EQ(lstat((scratch / "modes/top/setuid").c_str(), &status), 0);
    EXPECT_EQ(status.st_uid, 0u);
}

TEST_F(Options, RecordSizesAndReadAheadGiveTheSameTree)
{
    ASSERT_EQ(extractInto("reference", {"-E", "-p"}).code, 0);
    const TreeSnapshot reference = snapshot(scratch / "reference", {"top/many"});
    // Counted in tar's usual blocks of 512 bytes, the records run from 512 bytes to 4 MiB; 3 is a
    // size that is no power of two.
    const std::vector<std::vector<std::string>> variants = {
        {"-b", "1"}, {"-b", "8192"}, {"--buffered"}, {"--buffered", "-b", "3"}};
    // Gives each of the eight runs a directory of its own, so that no run finds files of the one
    // before.
    int count = 0;
    for (const auto &variant : variants) {
        for (const bool throughPipe : {false, true}) {
            SCOPED_TRACE(variant.front() + (throughPipe ? " from a pipe" : " from a file"));
            const fs::path target = scratch.make("variant" + std::to_string(++count));
            std::vector<std::string> arguments{"-E", "-p", "-x"};
            arguments.insert(arguments.end(), variant.begin(), variant.end());
            RunResult result;
            if (throughPipe) {
                // The options are joined without quotes, which works as long as none holds a blank
                // or a shell character; the two paths are quoted.
                std::string command = "cat '" + archive.string() + "' | '" + tarExePath() + "'";
                for (const std::string &argument : arguments)
                    command += " " + argument;
                shell(command + " -f -", target);
            } else {
                arguments.insert(arguments.end(), {"-f", archive.string()});
                result = tarExe(arguments, inDirectory(target));
                EXPECT_EQ(result.code, 0) << result.err;
            }
            EXPECT_EQ(differences(reference, snapshot(target, {"top/many"})), "");
        }
    }
}

TEST_F(Options, VerboseNamesEachMemberOnACrLfLine)
{
    // The file gets a backslash and an n, the escape for the newline in the member's name. The
    // list has the two names in reverse, and the output below shows that the archive's order
    // decides.
    writeFile(scratch / "list", "top/new\\nline\r\ntop/open\r\n");
    const RunResult verbose =
        tarExe({"-v", "-x", "-f", archive.string(), "-T", (scratch / "list").string()}, inDirectory(scratch.make("v")));
    EXPECT_EQ(verbose.code, 0);
    EXPECT_EQ(verbose.out, "top/open\r\ntop/new\\nline\r\n");
    const RunResult quiet =
        tarExe({"-E", "-x", "-f", archive.string(), "-T", (scratch / "list").string()}, inDirectory(scratch.make("q")));
    EXPECT_EQ(quiet.out, "");
    EXPECT_EQ(quiet.err, "");
}

TEST_F(Options, ListedNamesSelectTheirOwnBytesOnly)
{
    // "top/README" has a twin in other case that must stay out, and "ToP/MANY" resembles a
    // directory that must not be taken for it. The missing name makes the result 1, yet the other
    // one is extracted.
    writeFile(scratch / "list", "top/README\r\nToP/MANY\r\n");
    const RunResult result =
        tarExe({"-E", "-x", "-f", archive.string(), "-T", (scratch / "list").string()}, inDirectory(scratch.make("c")));
    EXPECT_EQ(result.code, 1);
    EXPECT_EQ(result.err, "TAR.EXE: ToP/MANY: Not found in archive\r\n");
    EXPECT_EQ(readFile(scratch / "c/top/README"), "upper");
    EXPECT_FALSE(fs::exists(scratch / "c/top/readme"));
    EXPECT_FALSE(fs::exists(scratch / "c/top/many"));
}

TEST_F(Options, AnEmptyListSelectsNothingAndNoListSelectsAll)
{
    // An empty list is still a list: it selects no member and is no error, so not even a directory
    // is made.
    writeFile(scratch / "empty", "");
    const RunResult empty =
        tarExe({"-x", "-f", archive.string(), "-T", (scratch / "empty").string()}, inDirectory(scratch.make("e")));
    EXPECT_EQ(empty.code, 0);
    EXPECT_TRUE(fs::is_empty(scratch / "e"));
    const RunResult all = tarExe({"-x", "-f", archive.string()}, inDirectory(scratch.make("a")));
    EXPECT_EQ(all.code, 0);
    EXPECT_TRUE(fs::exists(scratch / "a/top/many/file123"));
}

TEST_F(Options, NamesOnTheCommandLineSelectToo)
{
    const RunResult result =
        tarExe({"-x", "-f", archive.string(), "top/readme", "top/absent"}, inDirectory(scratch.make("n")));
    // One absent name gives 1 and a message but does not keep the present one from being
    // extracted.
    EXPECT_EQ(result.code, 1);
    EXPECT_TRUE(fs::exists(scratch / "n/top/readme"));
    EXPECT_NE(result.err.find("top/absent: Not found in archive"), std::string::npos);
}

// Extracting again over a changed tree puts every file back; whatever stands in a file's way is
// replaced, and no temporary file is left behind. With and without unnamed temporary files.
TEST_F(Options, ExtractingAgainReplacesWhatIsThere)
{
    ASSERT_EQ(extractInto("reference", {"-E", "-p"}).code, 0);
    const TreeSnapshot reference = snapshot(scratch / "reference", {"top/many"});
    for (const bool named : {false, true}) {
        SCOPED_TRACE(named ? "named temporary files" : "unnamed temporary files");
        // Linux programs commonly link an unnamed file into place through /proc/self/fd, so hiding
        // /proc forces named ones. This round comes second, so the unnamed one has been checked
        // before a skip.
        if (named && !procCanBeHidden())
            GTEST_SKIP() << "cannot hide /proc here";
        const fs::path target = scratch.make(named ? "named" : "unnamed");
        RunOptions options = inDirectory(target);
        options.withoutProc = named;
        const std::vector<std::string> arguments{"-E", "-p", "-x", "-f", archive.string()};
        ASSERT_EQ(tarExe(arguments, options).code, 0);
        // Each change sets a trap for writing in place: "open" is read-only, "private" is a
        // directory, "readme" leads outside the tree, and "README" shares its inode with "open",
        // so that writing one would change both.
        shell("echo changed > top/open && chmod 444 top/open && rm top/private && mkdir top/private && "
              "ln -sf /nowhere top/readme && rm top/README && ln top/open top/README",
              target);
        const RunResult again = tarExe(arguments, options);
        EXPECT_EQ(again.code, 0) << again.err;
        EXPECT_EQ(differences(reference, snapshot(target, {"top/many"})), "");
    }
}

TEST_F(Options, DirectoryReplacedByALaterFileIsNoProblem)
{
    python(R"PY(
with tarfile.open(sys.argv[1], 'w') as t:
    member(t, 'place', kind=tarfile.DIRTYPE, mode=0o700)
    member(t, 'place', b'now a file')
)PY",
           {(scratch / "replaced.tar").string()});
    // The directory is still empty when the file of the same name comes, so it can give way; the
    // next test has one that cannot.
    const fs::path target = scratch.make("replaced");
    const RunResult result = tarExe({"-E", "-p", "-x", "-f", (scratch / "replaced.tar").string()}, inDirectory(target));
    EXPECT_EQ(result.code, 0) << result.err;
    EXPECT_EQ(readFile(target / "place"), "now a file");
}

TEST_F(Options, FileWhereANonEmptyDirectoryStandsIsReported)
{
    const fs::path target = scratch.make("blocked");
    // The directory inside keeps top/open from being removed. The failure costs that member alone:
    // top/private, which follows it in the archive, is still extracted.
    fs::create_directories(target / "top/open/inside");
    const RunResult result = tarExe({"-E", "-x", "-f", archive.string()}, inDirectory(target));
    EXPECT_EQ(result.code, 1);
    EXPECT_NE(result.err.find("top/open: Cannot open: Is a directory"), std::string::npos) << result.err;
    EXPECT_TRUE(fs::exists(target / "top/open/inside"));
    EXPECT_EQ(readFile(target / "top/private"), "p");
}

TEST(Sparse, HolesStayHoles)
{
    ScratchDirectory scratch;
    // Leaves two small islands of data, at 1 MiB and at 64 MiB, with holes before and between
    // them.
    python("with open(sys.argv[1], 'wb') as f: f.seek(64 << 20); f.write(b'end'); f.seek(1 << 20); f.write(b'one')",
           {(scratch / "sparse").string()});
    for (const char *format : {"gnu", "pax"}) {
        SCOPED_TRACE(format);
        const fs::path archive = scratch / (std::string(format) + ".tar");
        shell(std::string("tar --sparse --format=") + format + " -cf '" + archive.string() + "' sparse",
              scratch.path());
        const fs::path target = scratch.make(format);
        ASSERT_EQ(tarExe({"-x", "-f", archive.string()}, inDirectory(target)).code, 0);
        struct stat status = {};
        ASSERT_EQ(stat((target / "sparse").c_str(), &status), 0);
        EXPECT_EQ(status.st_size, (64 << 20) + 3);
        // st_blocks counts units of 512 bytes. The size is 67108867 bytes, but less than 1 MiB may
        // be allocated, which fails if the holes are written out as zeros. The file system must
        // support holes for this.
        EXPECT_LT(status.st_blocks * 512, 1 << 20);
        EXPECT_EQ(readFile(target / "sparse"), readFile(scratch / "sparse"));
    }
}

} // namespace
