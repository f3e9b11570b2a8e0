/*
 * Extracts the same archive with TAR.EXE and with GNU tar into two folders and compares the trees,
 * so that GNU tar's result is the expectation. For the parameterized tests SetUp makes the
 * archive, either member by member in Python or by letting GNU tar pack a tree that Python laid
 * out. expectSameTrees then runs both programs with the same list of names, or with none for the
 * whole archive. Owners have a test of their own, which needs root and compares two ways of
 * running TAR.EXE with one GNU tar result.
 */
#include "tests/tools/tar/program/TarHarness.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace {

using namespace tarharness;
namespace fs = std::filesystem;

// Members with the names and kinds that restores meet: blanks, a newline, a backslash, UTF-8 and
// non-UTF-8 bytes, case twins, long names, links, a read-only directory with contents, a FIFO.
const char *const pythonArchive = R"PY(
fmt = sys.argv[2]
with tarfile.open(sys.argv[1], 'w', format=FORMATS[fmt], encoding='utf-8', errors='surrogateescape') as t:
    member(t, 'top', kind=tarfile.DIRTYPE, mode=0o755)
    for name, data in [('plain.txt', b'plain\n'), ('with blank.txt', b'blank'), (' leading', b'lead'),
                       ('trailing ', b'trail'), ('new\nline', b'nl'), ('back\\slash', b'bs'), ('tab\there', b'tab'),
                       ('caf\u00e9', b'utf8'), ('raw\udcff\udcfe', b'raw'), ('readme', b'lower'),
                       ('README', b'upper'), ('empty', b'')]:
        member(t, 'top/' + name, data)
    member(t, 'top/exec', b'#!/bin/sh\n', mode=0o755)
    member(t, 'top/sub', kind=tarfile.DIRTYPE, mode=0o750, mtime=1600000000)
    member(t, 'top/sub/' + 'd' * 60, kind=tarfile.DIRTYPE, mode=0o755)
    member(t, 'top/sub/' + 'd' * 60 + '/' + 'e' * 80, b'deep', mtime=1500000000)
    if fmt != 'ustar':
        member(t, 'top/sub/' + 'n' * 120, b'long name')
        member(t, 'top/longlink', kind=tarfile.SYMTYPE, link='sub/' + 'n' * 120, mode=0o777)
        member(t, 'top/fraction', b'when', mtime=1700000000.25 if fmt == 'pax' else 1700000000)
    member(t, 'top/link', kind=tarfile.SYMTYPE, link='plain.txt', mode=0o777)
    member(t, 'top/dangling', kind=tarfile.SYMTYPE, link='../nowhere', mode=0o777)
    member(t, 'top/hard', kind=tarfile.LNKTYPE, link='top/plain.txt')
    member(t, 'top/readonly', kind=tarfile.DIRTYPE, mode=0o555)
    member(t, 'top/readonly/inside', b'x', mode=0o444)
    member(t, 'top/fifo', kind=tarfile.FIFOTYPE, mode=0o600)
    member(t, 'top/owned', b'o', uid=1234, gid=4321, uname='', gname='')
    member(t, 'top/setgid', kind=tarfile.DIRTYPE, mode=0o2775)
    for twin in ('Docs', 'docs'):
        member(t, 'top/' + twin, kind=tarfile.DIRTYPE, mode=0o755)
        member(t, 'top/' + twin + '/a', twin.encode())
)PY";

// The same kinds of names as a tree on disk, for GNU tar to archive.
const char *const pythonTree = R"PY(
root = os.fsencode(sys.argv[1])
def put(name, data=b'', mode=0o644):
    path = os.path.join(root, name)
    with open(path, 'wb') as f: f.write(data)
    os.chmod(path, mode)
os.makedirs(os.path.join(root, b'top/sub/' + b'd' * 60))
for name in [b'plain.txt', b'with blank.txt', b' leading', b'trailing ', b'new\nline', b'back\\slash', b'tab\there',
             'caf\u00e9'.encode(), b'raw\xff\xfe', b'readme', b'README', b'empty']:
    put(b'top/' + name, name)
put(b'top/exec', b'#!/bin/sh\n', 0o755)
put(b'top/sub/' + b'd' * 60 + b'/' + b'e' * 80, b'deep')
if sys.argv[2] != 'ustar':
    put(b'top/sub/' + b'n' * 120, b'long name')
    os.symlink(b'sub/' + b'n' * 120, os.path.join(root, b'top/longlink'))
os.symlink(b'plain.txt', os.path.join(root, b'top/link'))
os.link(os.path.join(root, b'top/plain.txt'), os.path.join(root, b'top/hard'))
with open(os.path.join(root, b'top/sparse'), 'wb') as f:
    f.seek(3 << 20); f.write(b'middle'); f.seek(7 << 20); f.write(b'end'); f.truncate(9 << 20)
os.mkfifo(os.path.join(root, b'top/fifo'))
os.mkdir(os.path.join(root, b'top/readonly')); put(b'top/readonly/inside', b'x', 0o444)
os.chmod(os.path.join(root, b'top/readonly'), 0o555)
os.chmod(os.path.join(root, b'top/sub'), 0o750)
for twin in (b'Docs', b'docs'):
    os.mkdir(os.path.join(root, b'top/' + twin)); put(b'top/' + twin + b'/a', twin)
for dirpath, dirnames, filenames in os.walk(root):
    for name in dirnames + filenames:
        os.utime(os.path.join(dirpath, name), ns=(1600000000123456789, 1600000000123456789), follow_symlinks=False)
)PY";

struct ArchiveCase
{
    // Becomes the last part of the test's name, so it has to be unique and made of letters, digits
    // and underscores.
    std::string label;
    std::string maker;   // "python" or "gnu"
    std::string format;  // python: ustar, gnu, pax; GNU tar: its --format
    std::string options; // further GNU tar options: compression, sparse files
};

// GoogleTest finds this by its name and argument type; without it a failure would show the
// parameter as raw bytes.
void PrintTo(const ArchiveCase &archiveCase, std::ostream *out)
{
    *out << archiveCase.label;
}

// GoogleTest builds a new fixture for each test, so every test has its own scratch folder and a
// freshly made archive.
class ExtractMatchesGnuTar : public testing::TestWithParam<ArchiveCase>
{
protected:
    void SetUp() override
    {
        const ArchiveCase &c = GetParam();
        // The name has no suffix and neither program is told of a compression, so both have to
        // recognise gzip, bzip2, xz and zstd from the contents.
        archive = scratch / "archive";
        if (c.maker == "python") {
            python(pythonArchive, {archive.string(), c.format});
        } else {
            const fs::path tree = scratch.make("tree");
            python(pythonTree, {tree.string(), c.format});
            // Run inside the tree so that the stored names begin with "top", as in the Python
            // archives. The case GnuOldGnuSparse, for example, becomes tar --format=oldgnu
            // --sparse -cf '...' top.
            shell("tar --format=" + c.format + " " + c.options + " -cf '" + archive.string() + "' top", tree);
        }
    }

    // Extracts with both programs, the same list (or everything), and compares the trees.
    void expectSameTrees(const std::string &listText, const std::set<std::string> &madeOnTheWay = {})
    {
        // The folder names are fixed, so a second call in the same test would extract over the
        // files of the first.
        const fs::path ours = scratch.make("ours");
        const fs::path gnu = scratch.make("gnu");
        // GNU tar restores owners by itself when root runs it; -pp asks TAR.EXE for the same, so
        // the trees can agree for root as well.
        std::vector<std::string> ourArguments{"-p", "-pp", "-E", "-x", "-f", archive.string()};
        std::vector<std::string> gnuArguments{"tar", "-x", "-p", "-f", archive.string()};
        // No -T at all means the whole archive. Otherwise both programs read the same file, and so
        // must understand its escapes alike.
        if (!listText.empty()) {
            writeFile(scratch / "list", listText);
            ourArguments.insert(ourArguments.end(), {"-T", (scratch / "list").string()});
            gnuArguments.insert(gnuArguments.end(), {"-T", (scratch / "list").string()});
        }
        const RunResult ourRun = tarExe(ourArguments, inDirectory(ours));
        const RunResult gnuRun = run(gnuArguments, inDirectory(gnu));
        // Without a good GNU tar run there is nothing to compare with. The assertion leaves only
        // this helper, though: the calling test goes on with its next line.
        ASSERT_EQ(gnuRun.code, 0) << gnuRun.err;
        EXPECT_EQ(ourRun.code, 0) << ourRun.err;
        EXPECT_EQ(ourRun.out, "");
        // madeOnTheWay names the folders that the list does not select but that have to be created
        // for the selected members. Their times come from the run and not from the archive, so
        // they would differ between the two trees.
        EXPECT_EQ(differences(snapshot(gnu, madeOnTheWay), snapshot(ours, madeOnTheWay)), "");
    }

    ScratchDirectory scratch;
    fs::path archive;
};

// "top" is itself a member of these archives, so no folder is made merely on the way and the
// second argument stays empty.
TEST_P(ExtractMatchesGnuTar, Everything)
{
    expectSameTrees("");
}

// The two names of the hard-linked file are both listed because a hard link member carries no data
// of its own. When GNU tar packs the tree, the name it meets first gets the data and the other
// becomes the link, and that order is not fixed here.
TEST_P(ExtractMatchesGnuTar, ListedNames)
{
    // Directories without their "/" as Kobrant lists them, escapes as the catalogue writes them.
    expectSameTrees("top/sub\ntop/new\\nline\ntop/ leading\ntop/back\\\\slash\ntop/link\ntop/hard\ntop/plain.txt\n",
                    {"top"});
}

// Linux holds "README" and "readme", "Docs" and "docs" as two entries each: a list that names one
// restores only that one.
TEST_P(ExtractMatchesGnuTar, OneOfTwoCaseTwins)
{
    // Naming the folder top/Docs brings its contents along, which is why the file "a" below it can
    // be read afterwards.
    expectSameTrees("top/README\ntop/Docs\n", {"top"});
    const fs::path top = scratch / "ours" / "top";
    EXPECT_TRUE(fs::exists(top / "README"));
    EXPECT_FALSE(fs::exists(top / "readme"));
    // The file in each twin folder holds that folder's name, so its contents tell which of the two
    // was restored.
    EXPECT_EQ(readFile(top / "Docs" / "a"), "Docs");
    EXPECT_FALSE(fs::exists(top / "docs"));
}

// Fourteen archives, each run through the three tests above. The tree for GNU tar holds a file of
// 9 MiB with a few bytes at 3 MiB and at 7 MiB and holes between; the --sparse cases store it in
// the old GNU way and in the three pax versions, the others at full length.
INSTANTIATE_TEST_SUITE_P(
    Archives, ExtractMatchesGnuTar,
    testing::Values(ArchiveCase{"PythonUstar", "python", "ustar", ""}, ArchiveCase{"PythonGnu", "python", "gnu", ""},
                    ArchiveCase{"PythonPax", "python", "pax", ""}, ArchiveCase{"GnuUstar", "gnu", "ustar", ""},
                    ArchiveCase{"GnuGnu", "gnu", "gnu", ""},
                    ArchiveCase{"GnuOldGnuSparse", "gnu", "oldgnu", "--sparse"},
                    ArchiveCase{"GnuPax", "gnu", "pax", ""},
                    ArchiveCase{"GnuPaxSparse00", "gnu", "pax", "--sparse --sparse-version=0.0"},
                    ArchiveCase{"GnuPaxSparse01", "gnu", "pax", "--sparse --sparse-version=0.1"},
                    ArchiveCase{"GnuPaxSparse10", "gnu", "pax", "--sparse --sparse-version=1.0"},
                    ArchiveCase{"Gzip", "gnu", "gnu", "--gzip"}, ArchiveCase{"Bzip2", "gnu", "pax", "--bzip2"},
                    ArchiveCase{"Xz", "gnu", "gnu", "--xz"}, ArchiveCase{"Zstd", "gnu", "pax", "--zstd"}),
    [](const testing::TestParamInfo<ArchiveCase> &info) { return info.param.label; });

// -pp as root: an owner or group name found here gives its number whatever the member stores; a name
// not found leaves each member the number that it stores, however many members share that name.
TEST(ExtractOwners, AsGnuTarRestoresThem)
{
    // Only root may give files to other users, so for anyone else the test is skipped and does not
    // count as passed.
    if (geteuid() != 0)
        GTEST_SKIP() << "restoring owners takes root";
    // In the first case f0 stores 1111 and f1 stores 2222 under one unknown name. A program that
    // kept the first number for that name would give both files 1111; GNU tar leaves f1 with 2222.
    // In the last case "daemon" is looked up on this system, so the stored 1111 does not count.
    const struct
    {
        const char *label;
        // Pasted as it stands into the script below, so it has to be a valid Python list; its
        // entries become the members f0, f1 and so on.
        const char *members; // python: (uname, uid, gname, gid) for each member
    } cases[] = {
        {"two members of an unknown name", "[('nobody-here', 1111, 'no-group-here', 1111),"
                                           " ('nobody-here', 2222, 'no-group-here', 2222)]"},
        {"three members of an unknown name", "[('nobody-here', 3333, 'no-group-here', 4444),"
                                             " ('nobody-here', 1111, 'no-group-here', 5555),"
                                             " ('nobody-here', 2222, 'no-group-here', 4444)]"},
        {"a known name that stores another number", "[('daemon', 1111, 'daemon', 2222), ('nobody-here', 1111,"
                                                    " 'daemon', 3333), ('daemon', 4444, 'no-group-here', 5555)]"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.label);
        ScratchDirectory scratch;
        const fs::path archive = scratch / "a.tar";
        python(std::string("with tarfile.open(sys.argv[1], 'w', format=tarfile.GNU_FORMAT) as t:\n"
                           "    for i, (un, u, gn, g) in enumerate(") +
                   c.members + "):\n        member(t, 'f%d' % i, b'x', uid=u, gid=g, uname=un, gname=gn)\n",
               {archive.string()});
        const fs::path gnu = scratch.make("gnu");
        // One GNU tar tree per case serves as the expectation for both ways of running TAR.EXE.
        const RunResult gnuRun = run({"tar", "-x", "-p", "--same-owner", "-f", archive.string()}, inDirectory(gnu));
        ASSERT_EQ(gnuRun.code, 0) << gnuRun.err;
        // Each word names the target folder, but only --buffered is also passed as a switch;
        // "scanned" stands for running without it.
        for (const std::string way : {"scanned", "--buffered"}) {
            SCOPED_TRACE(way);
            const fs::path ours = scratch.make(way);
            std::vector<std::string> arguments{"-p", "-pp", "-x", "-f", archive.string()};
            if (way == "--buffered")
                arguments.push_back(way);
            const RunResult ourRun = tarExe(arguments, inDirectory(ours));
            EXPECT_EQ(ourRun.code, 0) << ourRun.err;
            EXPECT_EQ(differences(snapshot(gnu), snapshot(ours)), "");
        }
    }
}

} // namespace
