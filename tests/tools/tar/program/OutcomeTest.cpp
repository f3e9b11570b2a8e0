#include "tests/tools/tar/program/TarHarness.h"

#include <gtest/gtest.h>

namespace {

using namespace tarharness;
namespace fs = std::filesystem;

// Runs TAR.EXE with the archive's bytes coming through a pipe on standard input.
RunResult tarExeFromPipe(const fs::path &archive, const std::vector<std::string> &arguments, const RunOptions &options)
{
    std::vector<std::string> command{"sh", "-c", "cat -- \"$0\" | \"$@\"", archive.string(), tarExePath()};
    command.insert(command.end(), arguments.begin(), arguments.end());
    command.insert(command.end(), {"-f", "-"});
    return run(command, options);
}

// One megabyte member followed by a small one, as GNU tar writes them.
fs::path writeTwoMembers(const ScratchDirectory &scratch)
{
    const fs::path tree = scratch.make("tree");
    python("open(sys.argv[1], 'wb').write(bytes(range(256)) * 4096)", {(tree / "big.bin").string()});
    writeFile(tree / "after.txt", "after");
    const fs::path archive = scratch / "whole.tar";
    shell("tar -cf '" + archive.string() + "' big.bin after.txt", tree);
    return archive;
}

TEST(CutArchive, EveryModeAndInputEndsAsFatal)
{
    ScratchDirectory scratch;
    const std::string whole = readFile(writeTwoMembers(scratch));
    const std::size_t inBigData = 600000;
    const std::size_t inSecondHeader = 512 + (1 << 20) + 100;
    const std::vector<std::vector<std::string>> modes = {{"-t", "-R"}, {"-x"}, {"-d"}, {"-x", "after.txt"}};
    enum class Input { file, buffered, standardInput, pipe, gzip };
    const std::vector<std::pair<Input, const char *>> inputs = {{Input::file, "file"},
                                                                {Input::buffered, "file, --buffered"},
                                                                {Input::standardInput, "standard input from the file"},
                                                                {Input::pipe, "pipe"},
                                                                {Input::gzip, "gzip file"}};
    shell("gzip -n -k whole.tar", scratch.path());
    const std::string compressed = readFile(scratch / "whole.tar.gz");
    int runs = 0;
    for (const std::size_t cut : {inBigData, inSecondHeader}) {
        const fs::path cutArchive = scratch / "cut.tar";
        writeFile(cutArchive, whole.substr(0, cut));
        const fs::path cutCompressed = scratch / "cut.tar.gz";
        writeFile(cutCompressed, compressed.substr(0, compressed.size() * cut / whole.size()));
        for (const auto &mode : modes) {
            for (const auto &[input, inputName] : inputs) {
                SCOPED_TRACE("cut at " + std::to_string(cut) + ", " + mode.front() +
                             (mode.size() > 1 ? " " + mode[1] : "") + ", " + inputName);
                RunOptions options = inDirectory(scratch.make("run" + std::to_string(++runs)));
                std::vector<std::string> arguments = mode;
                RunResult result;
                switch (input) {
                case Input::file:
                    arguments.insert(arguments.end(), {"-f", cutArchive.string()});
                    result = tarExe(arguments, options);
                    break;
                case Input::buffered:
                    arguments.insert(arguments.end(), {"--buffered", "-f", cutArchive.string()});
                    result = tarExe(arguments, options);
                    break;
                case Input::standardInput:
                    options.input = cutArchive.string();
                    arguments.insert(arguments.end(), {"-f", "-"});
                    result = tarExe(arguments, options);
                    break;
                case Input::pipe:
                    result = tarExeFromPipe(cutArchive, arguments, options);
                    break;
                case Input::gzip:
                    arguments.insert(arguments.end(), {"-f", cutCompressed.string()});
                    result = tarExe(arguments, options);
                    break;
                }
                EXPECT_EQ(result.code, 2) << result.err;
                EXPECT_NE(result.err.find("runcated"), std::string::npos) << result.err;
            }
        }
    }
}

// GNU tar's pax format keeps a name that is not UTF-8 as it is; every mode takes it byte for byte
// and without a word.
TEST(NamesNotUtf8, PassQuietlyInEveryMode)
{
    ScratchDirectory scratch;
    const fs::path tree = scratch.make("tree");
    const std::string raw = "raw\xff\xfe name";
    fs::create_directory(tree / ("dir\xe9"));
    writeFile(tree / ("dir\xe9") / raw, "contents");
    fs::create_symlink(raw, tree / "link");
    const fs::path archive = scratch / "raw.tar";
    shell("tar --format=pax -cf '" + archive.string() + "' *", tree);

    const RunResult listing = tarExe({"-t", "-R", "-f", archive.string()});
    EXPECT_EQ(listing.code, 0);
    EXPECT_EQ(listing.err, "");
    EXPECT_NE(listing.out.find(" dir\xe9/" + raw + "\r\n"), std::string::npos) << listing.out;
    EXPECT_NE(listing.out.find(" link -> " + raw + "\r\n"), std::string::npos) << listing.out;

    const fs::path target = scratch.make("target");
    const RunResult extraction = tarExe({"-x", "-v", "-p", "-f", archive.string()}, inDirectory(target));
    EXPECT_EQ(extraction.code, 0);
    EXPECT_EQ(extraction.err, "");
    EXPECT_EQ(readFile(target / ("dir\xe9") / raw), "contents");
    EXPECT_EQ(fs::read_symlink(target / "link"), raw);

    const RunResult comparison = tarExe({"-d", "-f", archive.string()}, inDirectory(tree));
    EXPECT_EQ(comparison.code, 0);
    EXPECT_EQ(comparison.err, "");
}

} // namespace
