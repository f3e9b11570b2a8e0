#include "tests/tools/tar/program/TarHarness.h"

#include <gtest/gtest.h>

#include <unistd.h>

namespace {

using namespace tarharness;
namespace fs = std::filesystem;

// A tree with every kind of entry: a file with two hard links (one in a subdirectory), symbolic
// links, a named pipe, character and block devices of other owners and modes, and a socket, which
// GNU tar leaves out of the archive ("socket ignored"), so that nothing is restored of it. Every
// entry has a time with a fraction of a second.
const char *const treeCommands =
    "mkdir -p top/sub && printf 'data' > top/file && chmod 640 top/file && ln top/file top/hard &&"
    " ln top/file top/sub/hard && ln -s file top/sym && ln -s ../nowhere top/dangling &&"
    " chown -h 1234:4321 top/sym && mkfifo -m 620 top/fifo && mknod -m 640 top/chr c 1 3 &&"
    " chown 1234:4321 top/chr && mknod -m 604 top/blk b 7 200 &&"
    " python3 -c \"import socket; socket.socket(socket.AF_UNIX).bind('top/sock')\" &&"
    " find top -depth -exec touch -h -d @1577840523.5 {} +";

// Which way TAR.EXE finds the members in the archive file: by scanning the headers, reading it
// through, or seeking with its own catalogue or GNU tar's block-numbered listing.
struct Way
{
    const char *label;
    std::vector<std::string> options;
};

class Kinds : public testing::TestWithParam<const char *>
{
protected:
    void SetUp() override
    {
        if (geteuid() != 0)
            GTEST_SKIP() << "making devices takes root";
        const fs::path source = scratch.make("source");
        shell(treeCommands, source);
        // In name order, so that top/file is the one that holds the data and the others link to it.
        shell(std::string("tar --sort=name --format=") + GetParam() + " -cf '" + (scratch / "a.tar").string() + "' top",
              source);
        useArchive(scratch / "a.tar");
    }

    // Makes the archive the one that the runs read, with its catalogue.
    void useArchive(const fs::path &path)
    {
        archive = path;
        const RunResult listing = tarExe({"-t", "-R", "-f", archive.string()});
        ASSERT_EQ(listing.code, 0) << listing.err;
        writeFile(scratch / "a.dir", listing.out);
        shell("LC_ALL=C tar -tvR -f '" + archive.string() + "' > gnu.dir", scratch.path());
        ways = {{"scanned", {}},
                {"read through", {"--buffered"}},
                {"seeking with the catalogue", {"-D" + (scratch / "a.dir").string()}},
                {"seeking with GNU tar's listing", {"-D" + (scratch / "gnu.dir").string()}}};
    }

    // Runs TAR.EXE in each way with the options and the list, in a fresh directory of its own (or in
    // `in`), and expects the same output, messages and result from every way. Returns the first run.
    RunResult runEveryWay(const std::string &label, const std::vector<std::string> &options, const std::string &list,
                          const fs::path &in = {})
    {
        writeFile(scratch / "list", list);
        std::vector<RunResult> results;
        for (const Way &way : ways) {
            std::vector<std::string> arguments = way.options;
            arguments.insert(arguments.end(), options.begin(), options.end());
            arguments.insert(arguments.end(), {"-f", archive.string(), "-T", (scratch / "list").string()});
            const fs::path directory = in.empty() ? scratch.make(label + "/" + way.label) : in;
            results.push_back(tarExe(arguments, inDirectory(directory)));
            SCOPED_TRACE(way.label);
            EXPECT_EQ(results.back().code, results.front().code) << results.back().err;
            EXPECT_EQ(results.back().out, results.front().out);
            EXPECT_EQ(results.back().err, results.front().err);
        }
        return results.front();
    }

    RunResult gnuTar(const std::vector<std::string> &options, const std::string &list, const fs::path &in)
    {
        writeFile(scratch / "list", list);
        std::vector<std::string> arguments{"tar"};
        arguments.insert(arguments.end(), options.begin(), options.end());
        arguments.insert(arguments.end(), {"-f", archive.string(), "-T", (scratch / "list").string()});
        RunOptions runOptions = inDirectory(in);
        runOptions.environment = {{"LC_ALL", "C"}};
        return run(arguments, runOptions);
    }

    // Extracts the list with GNU tar and with TAR.EXE in every way, each in a directory that `prepare`
    // has filled first; every tree must be GNU tar's. Returns TAR.EXE's first run and GNU tar's.
    std::pair<RunResult, RunResult> extractLikeGnuTar(const std::string &label, const std::string &list,
                                                      const std::set<std::string> &madeOnTheWay,
                                                      const std::string &prepare = "true")
    {
        const fs::path gnu = scratch.make(label + "/gnu");
        shell(prepare, gnu);
        for (const Way &way : ways)
            shell(prepare, scratch.make(label + "/" + way.label));
        const RunResult gnuRun = gnuTar({"-x", "-p", "--same-owner"}, list, gnu);
        const RunResult ours = runEveryWay(label, {"-p", "-pp", "-E", "-x"}, list);
        for (const Way &way : ways) {
            SCOPED_TRACE(way.label);
            EXPECT_EQ(differences(snapshot(gnu, madeOnTheWay), snapshot(scratch / label / way.label, madeOnTheWay)),
                      "");
        }
        return {ours, gnuRun};
    }

    void expectTreesOfGnuTar(const std::string &label, const std::string &list,
                             const std::set<std::string> &madeOnTheWay)
    {
        const auto [ours, gnu] = extractLikeGnuTar(label, list, madeOnTheWay);
        EXPECT_EQ(gnu.code, 0) << gnu.err;
        EXPECT_EQ(ours.code, 0) << ours.err;
        EXPECT_EQ(ours.out + ours.err, "");
    }

    ScratchDirectory scratch;
    fs::path archive;
    std::vector<Way> ways;
};

// GNU tar's messages in TAR.EXE's words: its name, and without its closing line.
std::vector<std::string> gnuMessages(const std::string &text)
{
    std::vector<std::string> result;
    for (const std::string &line : lines(text))
        if (!line.starts_with("tar: Exiting with failure status"))
            result.push_back(line.starts_with("tar: ") ? "TAR.EXE: " + line.substr(5) : line);
    return result;
}

TEST_P(Kinds, RestoredAsGnuTarRestoresThem)
{
    const struct
    {
        const char *label;
        const char *list;
        std::set<std::string> madeOnTheWay;
    } cases[] = {
        {"everything", "top\n", {}},
        {"links below a listed directory", "top/file\ntop/sub\n", {"top"}},
        {"links and special files", "top/hard\ntop/file\ntop/sym\ntop/dangling\ntop/fifo\ntop/chr\ntop/blk\n", {"top"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.label);
        expectTreesOfGnuTar(c.label, c.list, c.madeOnTheWay);
    }
}

TEST_P(Kinds, ComparedAsGnuTarComparesThem)
{
    const fs::path tree = scratch.make("tree");
    ASSERT_EQ(gnuTar({"-x", "-p", "--same-owner"}, "top\n", tree).code, 0);
    const RunResult same = runEveryWay("same", {"-d"}, "top\n", tree);
    EXPECT_EQ(same.code, 0) << same.err;
    EXPECT_EQ(same.out + same.err, "");

    shell("rm top/hard && cp -p top/file top/hard && chmod 600 top/fifo && rm top/chr && mknod -m 600 top/chr c 1 5 &&"
          " rm top/blk && mkfifo -m 604 top/blk && ln -sf other top/sym && rm top/dangling",
          tree);
    const RunResult gnu = gnuTar({"-d"}, "top\n", tree);
    const RunResult ours = runEveryWay("changed", {"-d"}, "top\n", tree);
    EXPECT_EQ(gnu.code, 1) << gnu.err;
    EXPECT_EQ(ours.code, 1) << ours.err;
    EXPECT_EQ(lines(ours.out), lines(gnu.out));
    EXPECT_EQ(lines(ours.err), gnuMessages(gnu.err));
}

// A hard link whose target is neither extracted nor on disk is told of, as GNU tar tells of it, and
// the rest is extracted. It is a member that could not be made, as one is that meets a file where
// its directory belongs: the result is 1, where GNU tar ends with 2.
TEST_P(Kinds, HardLinkWithoutItsTargetIsReported)
{
    const auto [ours, gnu] = extractLikeGnuTar("alone", "top/hard\ntop/sym\n", {"top"});
    EXPECT_EQ(gnu.code, 2);
    EXPECT_EQ(gnuMessages(gnu.err),
              std::vector<std::string>{"TAR.EXE: top/hard: Cannot hard link to 'top/file': No such file or directory"});
    EXPECT_EQ(ours.code, 1);
    EXPECT_EQ(lines(ours.err), gnuMessages(gnu.err));
    EXPECT_TRUE(fs::is_symlink(scratch / "alone" / "scanned" / "top" / "sym"));
}

TEST_P(Kinds, HardLinkToATargetOnDiskLinksToIt)
{
    const auto [ours, gnu] =
        extractLikeGnuTar("on disk", "top/hard\n", {"top"},
                          "mkdir top && printf 'from before' > top/file && touch -d @1500000000 top/file");
    EXPECT_EQ(gnu.code, 0) << gnu.err;
    EXPECT_EQ(ours.code, 0) << ours.err;
    EXPECT_EQ(ours.out + ours.err, "");
    EXPECT_EQ(readFile(scratch / "on disk" / "scanned" / "top" / "hard"), "from before");
}

// A link that the archive holds before its target: the target comes too late for it.
TEST_P(Kinds, HardLinkBeforeItsTargetIsReported)
{
    python(R"PY(
with tarfile.open(sys.argv[1], 'w', format=FORMATS[sys.argv[2]]) as t:
    member(t, 'b', kind=tarfile.LNKTYPE, link='a')
    member(t, 'a', b'target')
    member(t, 'c', b'after')
)PY",
           {(scratch / "early.tar").string(), GetParam()});
    useArchive(scratch / "early.tar");
    const auto [ours, gnu] = extractLikeGnuTar("early", "b\na\nc\n", {});
    EXPECT_EQ(gnu.code, 2);
    EXPECT_EQ(ours.code, 1);
    EXPECT_EQ(lines(ours.err),
              std::vector<std::string>{"TAR.EXE: b: Cannot hard link to 'a': No such file or directory"});
    EXPECT_EQ(lines(ours.err), gnuMessages(gnu.err));
    EXPECT_EQ(readFile(scratch / "early" / "scanned" / "c"), "after");
}

INSTANTIATE_TEST_SUITE_P(Formats, Kinds, testing::Values("gnu", "ustar", "pax"));

} // namespace
