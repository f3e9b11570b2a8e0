#include "tests/tools/tar/program/TarHarness.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

using namespace tarharness;
namespace fs = std::filesystem;

// Files are put in place by a worker while the next member is written: whatever comes after a file
// in the archive must find it there, or replace it, exactly as in archive order.
const char *const orderArchive = R"PY(
with tarfile.open(sys.argv[1], 'w', format=tarfile.PAX_FORMAT) as t:
    member(t, 'd/first', b'first')
    member(t, 'd/link', kind=tarfile.LNKTYPE, link='d/first')
    member(t, 'd/again', b'old')
    member(t, 'd/again', b'new')
    member(t, 'd/becomes', b'a file for now')
    member(t, 'd/becomes/', kind=tarfile.DIRTYPE, mode=0o755)
    member(t, 'd/becomes/inside', b'inside')
    member(t, 'd/busy', b'cannot go in')
    member(t, 'd/after', b'after')
    member(t, 'e/busy', b'cannot go in either')
    member(t, 'e/last', b'last')
)PY";

TEST(PlacementOrder, LaterMembersSeeEarlierFilesAndFailuresAreToldInOrder)
{
    ScratchDirectory scratch;
    const fs::path archive = scratch / "a.tar";
    python(orderArchive, {archive.string()});
    const fs::path ours = scratch.make("ours");
    for (const char *busy : {"d/busy/full", "e/busy/full"}) {
        fs::create_directories(ours / busy);
        writeFile(ours / busy / "kept", "kept");
    }

    const RunResult result = tarExe({"-v", "-x", "-f", archive.string()}, inDirectory(ours));
    EXPECT_EQ(result.code, 1);
    EXPECT_EQ(lines(result.err), (std::vector<std::string>{
                                     "TAR.EXE: d/busy: Cannot open: Is a directory",
                                     "TAR.EXE: e/busy: Cannot open: Is a directory",
                                 }));
    EXPECT_EQ(lines(result.out).size(), 11u);

    struct stat first = {};
    struct stat link = {};
    ASSERT_EQ(stat((ours / "d/first").c_str(), &first), 0);
    ASSERT_EQ(stat((ours / "d/link").c_str(), &link), 0);
    EXPECT_EQ(first.st_ino, link.st_ino);
    EXPECT_EQ(readFile(ours / "d/link"), "first");
    EXPECT_EQ(readFile(ours / "d/again"), "new");
    EXPECT_TRUE(fs::is_directory(ours / "d/becomes"));
    EXPECT_EQ(readFile(ours / "d/becomes/inside"), "inside");
    EXPECT_EQ(readFile(ours / "d/busy/full/kept"), "kept");
    EXPECT_EQ(readFile(ours / "d/after"), "after");
    EXPECT_EQ(readFile(ours / "e/last"), "last");
    for (const auto &entry : fs::recursive_directory_iterator(ours))
        EXPECT_EQ(entry.path().filename().string().rfind(".TAR.EXE.", 0), std::string::npos) << entry.path();
}

} // namespace

// Many files in one directory, of modes, owners and times that change from one to the next, the
// directory set-group-ID or not: the worker makes each next file ahead with the last one's mode,
// and each must still end up with its own, as GNU tar restores it.
const char *const mixedModesArchive = R"PY(
modes = [0o644, 0o755, 0o600, 0o640, 0o4755, 0o2750, 0o444, 0o700, 0o1644]
owners = [(0, 0, 'root', 'root'), (1234, 4321, '', '')]
with tarfile.open(sys.argv[1], 'w', format=tarfile.PAX_FORMAT) as t:
    for folder, folder_mode in (('plain', 0o755), ('setgid', 0o2775)):
        member(t, folder + '/', kind=tarfile.DIRTYPE, mode=folder_mode)
        for i in range(120):
            uid, gid, uname, gname = owners[i // 7 % 2]
            member(t, '%s/f%03d' % (folder, i), b'%d' % i, mode=modes[i % len(modes)], mtime=1600000000 + i,
                   uid=uid, gid=gid, uname=uname, gname=gname)
)PY";

TEST(PlacementOrder, FilesMadeAheadGetEachMembersOwnModeOwnerAndTime)
{
    ScratchDirectory scratch;
    const fs::path archive = scratch / "a.tar";
    python(mixedModesArchive, {archive.string()});
    const fs::path ours = scratch.make("ours");
    const fs::path gnu = scratch.make("gnu");
    const RunResult ourRun = tarExe({"-p", "-pp", "-x", "-f", archive.string()}, inDirectory(ours));
    const RunResult gnuRun = run({"tar", "-x", "-p", "-f", archive.string()}, inDirectory(gnu));
    ASSERT_EQ(gnuRun.code, 0) << gnuRun.err;
    EXPECT_EQ(ourRun.code, 0) << ourRun.err;
    EXPECT_EQ(differences(snapshot(gnu), snapshot(ours)), "");
}
