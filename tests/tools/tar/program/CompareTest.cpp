/*
 * Checks -d, the comparison of an archive with the files on disk, mostly by running GNU tar beside
 * the program. Python writes one archive per format; for every entry of a table of changes the
 * program extracts it into a new tree, a shell command alters the tree, and both programs compare.
 * Exit code, output and messages must agree once GNU tar's name is replaced by the program's. The
 * last test has no GNU counterpart and covers names altered for FAT.
 */
#include "tests/tools/tar/program/TarHarness.h"

#include <gtest/gtest.h>

namespace {

using namespace tarharness;
namespace fs = std::filesystem;

// Takes the archive's path and the format as arguments. Only the pax archive gets times with half
// a second, as the number field of a plain header holds whole seconds. 1700000000 is 2023-11-14
// 22:13:20 UTC, the second that one of the changes below sets with another fraction.
const char *const pythonArchive = R"PY(
with tarfile.open(sys.argv[1], 'w', format=FORMATS[sys.argv[2]]) as t:
    member(t, 'top', kind=tarfile.DIRTYPE, mode=0o755)
    for name in ['content', 'size', 'mode', 'time', 'gone', 'type', 'owner', 'same', 'new\nline', 'target']:
        member(t, 'top/' + name, b'original ' + name.encode(), mtime=1700000000.5 if sys.argv[2] == 'pax' else 1700000000)
    member(t, 'top/link', kind=tarfile.SYMTYPE, link='target', mode=0o777)
    member(t, 'top/hard', kind=tarfile.LNKTYPE, link='top/target')
    member(t, 'top/dir', kind=tarfile.DIRTYPE, mode=0o750)
)PY";

// One alteration of the tree. The label also names the tree's directory, so it must be unique and
// fit for a file name. A command that rewrites a file sets its time back with touch -r, or the
// time would differ too: "ORIGINAL content" has the 16 bytes of "original content", so just the
// contents differ.
struct Change
{
    const char *label;
    const char *command; // run in the extracted tree; empty: no change
};

// Each change leaves one difference for GNU tar -d to find.
const Change changes[] = {
    {"Nothing", "true"},
    {"Contents", "printf 'ORIGINAL content' > top/content && touch -r top/same top/content"},
    {"Size", "printf 'longer than before' > top/size && touch -r top/same top/size"},
    {"Mode", "chmod 600 top/mode"},
    {"Time", "touch -d '2001-01-01' top/time"},
    {"SubSecondTime", "touch -d '2023-11-14 22:13:20.75' top/time"},
    {"Missing", "rm top/gone"},
    {"FileType", "rm top/type && mkdir top/type"},
    {"Owner", "chown 1234:4321 top/owner"},
    {"NameWithNewline", "chmod 600 top/new*line"},
    {"SymbolicLink", "rm top/link && ln -s elsewhere top/link"},
    {"HardLink", "rm top/hard && cp -p top/target top/hard"},
    {"DirectoryMode", "chmod 700 top/dir"},
    {"DirectoryMissing", "rmdir top/dir"},
    {"Everything", "printf 'ORIGINAL content' > top/content && touch -r top/same top/content && chmod 600 top/mode &&"
                   " rm top/gone && rm top/link && ln -s x top/link && rm top/hard && touch top/hard"},
};

// Puts GNU tar's lines in this program's words. Only a "tar: " at the start of a line, 5
// characters, is replaced; the same text inside a member's name stays.
std::vector<std::string> gnuWords(const std::string &text)
{
    std::vector<std::string> result = lines(text);
    for (std::string &line : result)
        if (line.starts_with("tar: "))
            line = "TAR.EXE: " + line.substr(5);
    return result;
}

// The parameter is the archive format, handed on to the Python script as its second argument.
class CompareMatchesGnuTar : public testing::TestWithParam<const char *>
{};

TEST_P(CompareMatchesGnuTar, SameDifferencesAndResult)
{
    ScratchDirectory scratch;
    const fs::path archive = scratch / "a.tar";
    python(pythonArchive, {archive.string(), GetParam()});
    for (const Change &change : changes) {
        SCOPED_TRACE(change.label);
        // Each change gets its own tree, so differences do not add up from one entry to the next.
        const fs::path tree = scratch.make(change.label);
        // Nothing after this makes sense without a full tree, so a failure here ends the test.
        ASSERT_EQ(tarExe({"-p", "-pp", "-x", "-f", archive.string()}, inDirectory(tree)).code, 0);
        shell(change.command, tree);
        for (const char *verbosity : {"-E", "-v"}) {
            SCOPED_TRACE(verbosity);
            const RunResult ours = tarExe({verbosity, "-d", "-f", archive.string()}, inDirectory(tree));
            std::vector<std::string> gnuArguments{"tar", "-d", "-f", archive.string()};
            // GNU tar gets -v when the program does, but no -E: that run is held against a plain
            // tar -d. The option goes in at position 1, after the command's name.
            if (std::string(verbosity) == "-v")
                gnuArguments.insert(gnuArguments.begin() + 1, "-v");
            const RunResult gnu = run(gnuArguments, inDirectory(tree));
            EXPECT_EQ(ours.code, gnu.code);
            EXPECT_EQ(lines(ours.out), gnuWords(gnu.out));
            EXPECT_EQ(lines(ours.err), gnuWords(gnu.err));
            // Line ends are checked on the raw output of both streams, apart from the comparison
            // by lines.
            EXPECT_TRUE(allLinesEndInCrLf(ours.out + ours.err));
        }
    }
}

// Runs the whole table of changes once for each format.
INSTANTIATE_TEST_SUITE_P(Formats, CompareMatchesGnuTar, testing::Values("gnu", "pax"));

TEST(Compare, FatNamesCompareAgainstTheNamesExtracted)
{
    ScratchDirectory scratch;
    const fs::path archive = scratch / "a.tar";
    python(R"PY(
with tarfile.open(sys.argv[1], 'w', format=tarfile.GNU_FORMAT) as t:
    member(t, 'what?', kind=tarfile.DIRTYPE)
    member(t, 'what?/a:b', b'colon')
)PY",
           {archive.string()});
    const fs::path tree = scratch.make("tree");
    ASSERT_EQ(tarExe({"--fat", "-p", "-x", "-f", archive.string()}, inDirectory(tree)).code, 0);
    // With --fat the question mark and the colon each become an underscore on disk, in directory
    // and file names alike.
    EXPECT_EQ(readFile(tree / "what_" / "a_b"), "colon");
    // With the same option the comparison has to alter the names in the same way, or it would miss
    // the files. Without it, below, it looks for "what?" as the archive has it and reports that as
    // missing, with code 1 and not as a fatal error.
    const RunResult fat = tarExe({"--fat", "-d", "-f", archive.string()}, inDirectory(tree));
    EXPECT_EQ(fat.code, 0) << fat.out << fat.err;
    const RunResult exact = tarExe({"-d", "-f", archive.string()}, inDirectory(tree));
    EXPECT_EQ(exact.code, 1);
    EXPECT_NE(exact.err.find("what?: Warning: Cannot stat: No such file or directory"), std::string::npos);
}

} // namespace
