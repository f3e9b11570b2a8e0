/*
 * Extracts one archive, full of names that clash once they are made fit for FAT, first with --fat
 * and then without. The first test checks which member holds each name, that the refused ones are
 * reported and that the result code is 1. The second is the counterpart: with the names left
 * alone, the same members live side by side and nothing is reported.
 */
#include "tests/tools/tar/program/TarHarness.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using namespace tarharness;
namespace fs = std::filesystem;

// Members whose FAT-safe names meet: the first one to reach a name keeps it.
const char *const collidingArchive = R"PY(
with tarfile.open(sys.argv[1], 'w', format=tarfile.GNU_FORMAT) as t:
    member(t, 'a?b', b'first')
    member(t, 'a*b', b'second')                                  # a_b: taken by a?b
    member(t, 'copy?', b'old copy')
    member(t, 'copy?', b'new copy')                              # the same member again replaces it
    member(t, './same:name', b'dotted')
    member(t, 'same:name', b'plain')                             # one name, written two ways
    member(t, 'link', kind=tarfile.LNKTYPE, link='a*b')          # a_b holds a?b, not a*b
    member(t, 'good link', kind=tarfile.LNKTYPE, link='a?b')
    member(t, 'dir?', kind=tarfile.DIRTYPE)
    member(t, 'dir?/one', b'one')
    member(t, 'dir*', kind=tarfile.DIRTYPE)                      # two directories become one
    member(t, 'dir*/two', b'two')
    member(t, 'file<', b'a file')
    member(t, 'file>', kind=tarfile.DIRTYPE)                     # no directory over the file
    member(t, 'name.', b'trailing dot')
    member(t, 'name', b'plain name')                             # name. is name on FAT too
    member(t, 'Twin', b'upper')
    member(t, 'twin', b'lower')                                  # FAT takes case twins as one name
    member(t, 'Box', kind=tarfile.DIRTYPE)
    member(t, 'Box/in', b'in upper')
    member(t, 'box', kind=tarfile.DIRTYPE)                       # one directory there
    member(t, 'box/in', b'in lower')
)PY";

TEST(FatCollision, FirstMemberKeepsTheNameAndTheRestAreReported)
{
    ScratchDirectory scratch;
    const fs::path archive = scratch / "a.tar";
    python(collidingArchive, {archive.string()});
    const fs::path tree = scratch.make("tree");
    const RunResult result = tarExe({"--fat", "-x", "-f", archive.string()}, inDirectory(tree));
    // A refused member gives the code 1 but does not end the run: members after it are still
    // extracted.
    EXPECT_EQ(result.code, 1) << result.err;

    EXPECT_EQ(readFile(tree / "a_b"), "first");
    // The same stored name twice is no clash but a newer copy, so the later one wins. The next
    // line expects the same of "./same:name" and "same:name".
    EXPECT_EQ(readFile(tree / "copy_"), "new copy");
    EXPECT_EQ(readFile(tree / "same_name"), "plain");
    // symlink_status reports on the name itself, so even a link that leads nowhere would count as
    // present.
    EXPECT_FALSE(fs::exists(fs::symlink_status(tree / "link")));
    // equivalent asks for the very same file; a copy with equal contents would not do.
    EXPECT_TRUE(fs::equivalent(tree / "good link", tree / "a_b"));
    // "dir?" and "dir*" both become "dir_"; folders are merged without a message, and the files of
    // both are found there.
    EXPECT_EQ(readFile(tree / "dir_" / "one"), "one");
    EXPECT_EQ(readFile(tree / "dir_" / "two"), "two");
    EXPECT_EQ(readFile(tree / "file_"), "a file");
    EXPECT_EQ(readFile(tree / "name"), "trailing dot");
    EXPECT_EQ(readFile(tree / "Twin"), "upper");
    // The scratch folder tells case apart, as the second test shows, so a missing "twin" means
    // that TAR.EXE itself treated the two spellings as one name.
    EXPECT_FALSE(fs::exists(tree / "twin"));
    EXPECT_EQ(readFile(tree / "Box" / "in"), "in upper");
    EXPECT_FALSE(fs::exists(tree / "box" / "in"));

    std::vector<std::string> messages = lines(result.err);
    // Sorted so that the order of reporting does not matter. The expected list has to stay in byte
    // order too, and an extra message fails the comparison as well.
    std::sort(messages.begin(), messages.end());
    EXPECT_EQ(messages, (std::vector<std::string>{
                            "TAR.EXE: a*b: Not extracted: its FAT name 'a_b' is taken by 'a?b'",
                            "TAR.EXE: box/in: Not extracted: its FAT name 'Box/in' is taken by 'Box/in'",
                            "TAR.EXE: file>: Not extracted: its FAT name 'file_' is taken by 'file<'",
                            "TAR.EXE: link: Cannot hard link to 'a*b': its FAT name is taken by 'a?b'",
                            "TAR.EXE: name: Not extracted: its FAT name 'name' is taken by 'name.'",
                            "TAR.EXE: twin: Not extracted: its FAT name 'Twin' is taken by 'Twin'",
                        }));
}

TEST(FatCollision, WithoutFatNamesEveryMemberKeepsItsOwnName)
{
    ScratchDirectory scratch;
    const fs::path archive = scratch / "a.tar";
    python(collidingArchive, {archive.string()});
    const fs::path tree = scratch.make("tree");
    const RunResult result = tarExe({"-x", "-f", archive.string()}, inDirectory(tree));
    EXPECT_EQ(result.code, 0) << result.err;
    EXPECT_EQ(readFile(tree / "a?b"), "first");
    EXPECT_EQ(readFile(tree / "a*b"), "second");
    // "a*b" now has a file of its own, so the hard link that was refused under --fat can be made.
    EXPECT_TRUE(fs::equivalent(tree / "link", tree / "a*b"));
    EXPECT_EQ(readFile(tree / "twin"), "lower");
    EXPECT_EQ(readFile(tree / "box" / "in"), "in lower");
}

} // namespace
