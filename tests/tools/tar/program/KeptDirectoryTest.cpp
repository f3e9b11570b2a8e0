#include "tests/tools/tar/program/TarHarness.h"

#include <gtest/gtest.h>

namespace {

using namespace tarharness;
namespace fs = std::filesystem;

// Members that move back and forth between directories, and directories that become links while
// the directories of the member before are kept open: nothing may be written through such a link,
// deeper than the kept directories reach as well.
const char *const movingArchive = R"PY(
outside = sys.argv[2]
deep = '/'.join('d%02d' % i for i in range(70))
with tarfile.open(sys.argv[1], 'w', format=tarfile.PAX_FORMAT) as t:
    member(t, 'a/b/c/f1', b'1')
    member(t, 'a/x/f2', b'2')
    member(t, 'a/b/c/f3', b'3')
    member(t, 'a/b/f4', b'4')
    member(t, 'a/b/c/d/f5', b'5')
    member(t, 'top', b'top')
    member(t, 'a/b/e/', kind=tarfile.DIRTYPE, mode=0o755)
    member(t, 'a/b/e', kind=tarfile.SYMTYPE, link=outside)
    member(t, 'a/b/e/through', b'through')
    member(t, deep + '/one', b'deep one')
    member(t, deep + '/two', b'deep two')
    member(t, deep + '/sub/', kind=tarfile.DIRTYPE, mode=0o755)
    member(t, deep + '/sub', kind=tarfile.SYMTYPE, link=outside)
    member(t, deep + '/sub/through', b'through')
    member(t, deep + '/three', b'deep three')
    member(t, 'a/b/c/f6', b'6')
)PY";

TEST(KeptDirectories, MembersLandWhereGnuTarPutsThemAndNeverThroughALink)
{
    ScratchDirectory scratch;
    const fs::path archive = scratch / "a.tar";
    const fs::path outside = scratch.make("outside");
    python(movingArchive, {archive.string(), outside.string()});

    const fs::path ours = scratch.make("ours");
    const RunResult result = tarExe({"-x", "-f", archive.string()}, inDirectory(ours));
    EXPECT_EQ(result.code, 1);
    EXPECT_TRUE(fs::is_empty(outside));
    const std::string deep = [] {
        std::string path;
        for (int i = 0; i < 70; ++i)
            path += (i == 0 ? "" : "/") + std::string(i < 10 ? "d0" : "d") + std::to_string(i);
        return path;
    }();
    EXPECT_EQ(lines(result.err), (std::vector<std::string>{
                                     "TAR.EXE: a/b/e/through: Cannot open: 'e' is a symbolic link",
                                     "TAR.EXE: " + deep + "/sub/through: Cannot open: 'sub' is a symbolic link",
                                 }));

    // GNU tar, told not to follow links either, makes the same tree of what it extracts.
    const fs::path gnu = scratch.make("gnu");
    run({"tar", "-x", "-f", archive.string()}, inDirectory(gnu));
    EXPECT_TRUE(fs::is_empty(outside));
    std::set<std::string> made; // directories that each made on the way
    for (const auto &entry : fs::recursive_directory_iterator(gnu))
        if (entry.is_directory() && !entry.is_symlink())
            made.insert(fs::relative(entry.path(), gnu).string());
    EXPECT_EQ(differences(snapshot(gnu, made), snapshot(ours, made)), "");
}

} // namespace
