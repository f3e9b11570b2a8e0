#include "tests/tools/tar/program/TarHarness.h"

#include <gtest/gtest.h>

#include <fstream>

namespace {

using namespace tarharness;
namespace fs = std::filesystem;

// Files whose sizes lie on and around block, record and read boundaries, each filled with its own
// bytes, in two folders.
const char *const pythonSizes = R"PY(
root = sys.argv[1]
sizes = [0, 1, 511, 512, 513, 10239, 10240, 16383, 16384, 16385, 65543, 1 << 20, (1 << 20) + 1, (3 << 20) + 5]
for folder in ('one', 'two'):
    os.makedirs(os.path.join(root, folder))
    for i, size in enumerate(sizes):
        with open(os.path.join(root, folder, 'f%02d' % i), 'wb') as out:
            out.write(bytes([(i * 7 + j) % 251 for j in range(251)]) * (size // 251) + b'e' * (size % 251))
)PY";

class Skip : public testing::Test
{
protected:
    void SetUp() override
    {
        const fs::path tree = scratch.make("tree");
        python(pythonSizes, {tree.string()});
        archive = scratch / "sizes.tar";
        shell("tar -cf '" + archive.string() + "' one two", tree);
    }

    ScratchDirectory scratch;
    fs::path archive;
};

TEST_F(Skip, SelectedMembersComeOutAsGnuTarExtractsThem)
{
    const std::vector<std::vector<std::string>> selections = {{"two/f13"},
                                                              {"one/f00", "one/f05", "one/f12", "two/f03"},
                                                              {"one/f11", "one/f12"},
                                                              {"two"},
                                                              {"one/f13", "two/f00"}};
    int count = 0;
    for (const auto &names : selections) {
        SCOPED_TRACE(names.front());
        const fs::path gnu = scratch.make("gnu" + std::to_string(++count));
        const fs::path ours = scratch.make("ours" + std::to_string(count));
        std::vector<std::string> gnuArguments{"tar", "-x", "-f", archive.string()};
        gnuArguments.insert(gnuArguments.end(), names.begin(), names.end());
        ASSERT_EQ(run(gnuArguments, inDirectory(gnu)).code, 0);
        for (const bool buffered : {false, true}) {
            std::vector<std::string> arguments{"-x", "-f", archive.string()};
            if (buffered)
                arguments.push_back("--buffered");
            arguments.insert(arguments.end(), names.begin(), names.end());
            const RunResult result = tarExe(arguments, inDirectory(ours));
            EXPECT_EQ(result.code, 0) << result.err;
            EXPECT_EQ(differences(snapshot(gnu, {"one", "two"}), snapshot(ours, {"one", "two"})), "");
        }
    }
}

TEST_F(Skip, SelectedListingKeepsTheBlockNumbersOfTheWholeOne)
{
    const RunResult whole = tarExe({"-t", "-R", "-f", archive.string()});
    ASSERT_EQ(whole.code, 0) << whole.err;
    const RunResult selected = tarExe({"-t", "-R", "-f", archive.string(), "one/f12", "two/f13", "two/f01"});
    EXPECT_EQ(selected.code, 0) << selected.err;
    std::vector<std::string> expected;
    for (const std::string &line : lines(whole.out))
        if (line.ends_with(" one/f12") || line.ends_with(" two/f13") || line.ends_with(" two/f01"))
            expected.push_back(line);
    EXPECT_EQ(lines(selected.out), expected);
}

// How many bytes a command read, as the kernel counts them. The command may end with 0 or 1.
std::uint64_t bytesRead(const std::vector<std::string> &command, const fs::path &directory)
{
    const RunResult result = run(command, inDirectory(directory));
    EXPECT_LE(result.code, 1) << result.err;
    EXPECT_TRUE(result.bytesRead.has_value()) << "no read count from /proc";
    return result.bytesRead.value_or(0);
}

TEST_F(Skip, DataThatIsNotNeededIsSeekedOverInAFile)
{
    if (!fs::exists("/proc/self/io"))
        GTEST_SKIP() << "no I/O accounting in /proc";
    const std::uint64_t size = fs::file_size(archive);
    const std::vector<std::vector<std::string>> runs = {
        {"-x", "two/f13"}, {"-x", "one/f00", "two/f00"}, {"-t", "-R"}, {"-d", "two/f00"}};
    int count = 0;
    for (const auto &arguments : runs) {
        SCOPED_TRACE(arguments.front() + " " + arguments.back());
        std::vector<std::string> command{tarExePath()};
        command.insert(command.end(), arguments.begin(), arguments.end());
        command.insert(command.end(), {"-f", archive.string()});
        const std::uint64_t read = bytesRead(command, scratch.make("run" + std::to_string(++count)));
        // The selected member's data, and about a small read at each member's header.
        EXPECT_LT(read, (3u << 20) + size / 10) << "of " << size;
    }
}

TEST_F(Skip, StandardInputIsReadFromWhereItStands)
{
    // A tape positioned at its second archive: here, a file opened after a first archive.
    const std::string first = readFile(archive);
    const fs::path tree = scratch.make("second");
    writeFile(tree / "second file", "second");
    shell("tar -cf ../second.tar 'second file'", tree);
    writeFile(scratch / "both.tar", first + readFile(scratch / "second.tar"));
    const RunResult result = run({"python3", "-c", R"PY(
import subprocess, sys
with open(sys.argv[1], 'rb') as tape:
    tape.seek(int(sys.argv[2]))
    sys.exit(subprocess.run([sys.argv[3], '-t', '-f', '-'], stdin=tape).returncode)
)PY",
                                  (scratch / "both.tar").string(), std::to_string(first.size()), tarExePath()});
    EXPECT_EQ(result.code, 0) << result.err;
    EXPECT_EQ(lines(result.out).size(), 1u) << result.out;
    EXPECT_NE(result.out.find(" second file\r\n"), std::string::npos) << result.out;
}

} // namespace
