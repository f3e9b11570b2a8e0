#include "tests/tools/tar/program/TarHarness.h"

#include <gtest/gtest.h>

namespace {

using namespace tarharness;
namespace fs = std::filesystem;

std::vector<std::string> gnuWords(const std::string &text)
{
    std::vector<std::string> result;
    for (std::string line : lines(text)) {
        if (line.starts_with("tar: Exiting with failure status"))
            continue;
        if (line.starts_with("tar: "))
            line = "TAR.EXE: " + line.substr(5);
        result.push_back(line);
    }
    return result;
}

struct Replacement
{
    const char *label;
    const char *command; // run in the extracted tree; $OUTSIDE names a directory beside it
    std::vector<std::string> err;
    int gnuCode;
};

// A directory of the archive that is something else on disk is a type difference, as GNU tar says;
// what lies below it is not compared with whatever a link there leads to.
const Replacement replacements[] = {
    {"ByLinkToACopy",
     "cp -p d/f \"$OUTSIDE\"/f && rm -r d && ln -s \"$OUTSIDE\" d",
     {"TAR.EXE: d/f: Cannot stat: 'd' is a symbolic link"},
     1},
    {"ByLinkToOtherContents",
     "printf 'other' > \"$OUTSIDE\"/f && touch -r d/f \"$OUTSIDE\"/f && rm -r d && ln -s \"$OUTSIDE\" d",
     {"TAR.EXE: d/f: Cannot stat: 'd' is a symbolic link"},
     1},
    {"ByFile", "rm -r d && printf 'x' > d", {"TAR.EXE: d/f: Cannot stat: Not a directory"}, 2},
};

TEST(CompareType, ReplacedDirectoryDiffersInTypeAndIsNotFollowed)
{
    ScratchDirectory scratch;
    const fs::path archive = scratch / "a.tar";
    const fs::path source = scratch.make("source");
    shell("mkdir d && printf 'inside' > d/f && printf 'kept' > g", source);
    shell("tar -cf '" + archive.string() + "' d g", source);
    for (const Replacement &replacement : replacements) {
        SCOPED_TRACE(replacement.label);
        const fs::path tree = scratch.make(std::string(replacement.label) + "/tree");
        const fs::path outside = scratch.make(std::string(replacement.label) + "/outside");
        ASSERT_EQ(tarExe({"-x", "-f", archive.string()}, inDirectory(tree)).code, 0);
        shell("OUTSIDE='" + outside.string() + "'; " + replacement.command, tree);

        const RunResult gnu = run({"tar", "-d", "-f", archive.string()}, inDirectory(tree));
        const RunResult ours = tarExe({"-d", "-f", archive.string()}, inDirectory(tree));
        EXPECT_EQ(lines(ours.out), std::vector<std::string>{"d: File type differs"});
        EXPECT_EQ(gnu.code, replacement.gnuCode) << gnu.err;
        EXPECT_EQ(ours.code, 1); // a member that cannot be compared is no fatal error here
        EXPECT_EQ(lines(ours.err), replacement.err);
        // GNU tar says the same, but reads through a link and so finds no difference below it.
        const std::string label = replacement.label;
        if (label != "ByLinkToOtherContents") {
            EXPECT_EQ(lines(ours.out), gnuWords(gnu.out));
        }
        if (label == "ByFile") {
            EXPECT_EQ(lines(ours.err), gnuWords(gnu.err));
        }
    }
}

// A sparse member is compared hole for hole: what the file holds as a hole is not read.
TEST(CompareType, SparseHolesAreNotRead)
{
    ScratchDirectory scratch;
    const fs::path source = scratch.make("source");
    const fs::path archive = scratch / "sparse.tar";
    shell("printf 'head' > sparse && truncate -s 64G sparse && tar --format=posix -S -cf '" + archive.string() +
              "' sparse",
          source);
    const fs::path tree = scratch.make("tree");
    ASSERT_EQ(tarExe({"-p", "-x", "-f", archive.string()}, inDirectory(tree)).code, 0);
    ASSERT_EQ(fs::file_size(tree / "sparse"), 64ull << 30);

    const RunResult same = tarExe({"-d", "-f", archive.string()}, inDirectory(tree));
    EXPECT_EQ(same.code, 0) << same.out << same.err;
    ASSERT_TRUE(same.bytesRead.has_value()) << "no read count from /proc";
    EXPECT_LT(*same.bytesRead, 64ull << 20);

    // A byte of data inside the hole is found, and the file's tail is not read for that either.
    shell(
        "printf 'x' | dd of=sparse bs=1 seek=34359738368 conv=notrunc status=none && touch -r ../source/sparse sparse",
        tree);
    const RunResult changed = tarExe({"-d", "-f", archive.string()}, inDirectory(tree));
    EXPECT_EQ(changed.code, 1);
    EXPECT_EQ(lines(changed.out), std::vector<std::string>{"sparse: Contents differ"});
    ASSERT_TRUE(changed.bytesRead.has_value()) << "no read count from /proc";
    EXPECT_LT(*changed.bytesRead, 64ull << 20);
}

} // namespace
