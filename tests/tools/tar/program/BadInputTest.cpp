/*
 * Runs the program on damaged, cut, missing or senseless input and checks how it ends. Each test
 * starts from a good archive made by Python's tarfile; the damage is done to a copy of its bytes,
 * which is written out and extracted in a work directory. What counts is the exit code, the words
 * on the error stream, and the files left behind. Code 1 stands for names not found, 2 for damage
 * and fatal errors, and anything else is taken as a crash.
 */
#include "tests/tools/tar/program/TarHarness.h"

#include <gtest/gtest.h>

#include <random>

namespace {

using namespace tarharness;
namespace fs = std::filesystem;

// GoogleTest makes a new object for each test, so none of them sees the files of another.
class BadInput : public testing::Test
{
protected:
    void SetUp() override
    {
        archive = scratch / "good.tar";
        // The members differ in their fill byte, so a test can find or check the data of each. The
        // name of 200 letters is too long for the 100-byte name field and so brings a pax extended
        // header into the archive.
        python(R"PY(
with tarfile.open(sys.argv[1], 'w', format=tarfile.PAX_FORMAT) as t:
    member(t, 'first', b'1' * 3000)
    member(t, 'second', b'2' * 30000)
    member(t, 'L' * 200, b'3' * 3000)
    member(t, 'fourth', b'4' * 10)
)PY",
               {archive.string()});
        good = readFile(archive);
        work = scratch.make("work");
    }

    // Overwrites bad.tar on each call, while the work directory keeps what earlier calls or the
    // test itself put there.
    RunResult extract(const std::string &bytes, const std::vector<std::string> &extra = {})
    {
        writeFile(scratch / "bad.tar", bytes);
        std::vector<std::string> arguments{"-E", "-x", "-f", (scratch / "bad.tar").string()};
        arguments.insert(arguments.end(), extra.begin(), extra.end());
        return tarExe(arguments, inDirectory(work));
    }

    // Looks at the top level of the work directory only, which is enough as the good archive's
    // members have no directories in their names.
    bool noTemporaryFiles()
    {
        for (const auto &entry : fs::directory_iterator(work))
            if (entry.path().filename().string().starts_with(".TAR.EXE."))
                return false;
        return true;
    }

    ScratchDirectory scratch;
    fs::path archive;
    fs::path work;
    // The intact bytes; tests change copies of them.
    std::string good;
};

TEST_F(BadInput, TruncatedMemberLeavesTheOldFileInPlace)
{
    writeFile(work / "second", "old and complete");
    // A run of 100 is looked for because a single 2 could also stand in a header's numbers. The
    // cut then falls 10000 bytes into the 30000 of the member.
    const std::size_t secondData = good.find(std::string(100, '2'));
    const RunResult result = extract(good.substr(0, secondData + 10000));
    EXPECT_EQ(result.code, 2);
    EXPECT_NE(result.err.find("second: Truncated"), std::string::npos) << result.err;
    EXPECT_EQ(readFile(work / "first"), std::string(3000, '1'));
    // The old contents can survive only if the new data does not go straight into the file of that
    // name; the check for temporary files shows that the unfinished copy is removed as well.
    EXPECT_EQ(readFile(work / "second"), "old and complete");
    EXPECT_TRUE(noTemporaryFiles());
}

TEST_F(BadInput, DamagedHeaderIsSkipped)
{
    std::string damaged = good;
    // Counts on the first find being the name field, which opens a header block, so that the
    // checksum lies 148 bytes further. The XOR with a value other than 0 is sure to change the
    // byte.
    const std::size_t secondHeader = damaged.find("second");
    damaged[secondHeader + 148] ^= 0x11; // checksum
    const RunResult result = extract(damaged);
    EXPECT_EQ(result.code, 2);
    EXPECT_NE(result.err.find("Skipping to next header"), std::string::npos) << result.err;
    // A member behind the damaged one comes out whole, so the reader found its way back to a
    // header.
    EXPECT_EQ(readFile(work / "fourth"), std::string(10, '4'));
}

TEST_F(BadInput, WhatIsNoArchiveEndsFatally)
{
    const struct
    {
        const char *label;
        std::string bytes;
        // An empty message is found in any text, so for those cases just the code and some output
        // on the error stream are required.
        const char *message;
    } cases[] = {
        {"Empty", "", "This does not look like a tar archive"},
        {"Text", std::string(3000, 'x'), "Unrecognized archive format"},
        {"TruncatedHeader", good.substr(0, 100), ""},
        {"TruncatedGzip", "", ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.label);
        std::string bytes = c.bytes;
        // The table has no bytes for this case, as they come from running gzip on the good
        // archive; -k keeps good.tar itself.
        if (std::string(c.label) == "TruncatedGzip") {
            shell("gzip -k good.tar", scratch.path());
            bytes = readFile(scratch / "good.tar.gz").substr(0, 200);
        }
        const RunResult result = extract(bytes);
        EXPECT_EQ(result.code, 2);
        EXPECT_FALSE(result.err.empty());
        EXPECT_NE(result.err.find(c.message), std::string::npos) << result.err;
        EXPECT_TRUE(noTemporaryFiles());
    }
}

TEST_F(BadInput, MissingFilesEndFatally)
{
    const RunResult noArchive = tarExe({"-x", "-f", (scratch / "absent.tar").string()}, inDirectory(work));
    EXPECT_EQ(noArchive.code, 2);
    EXPECT_NE(noArchive.err.find("absent.tar: Cannot open: No such file or directory"), std::string::npos);
    // The archive is good here, so the failure can come only from the missing list.
    const RunResult noList = tarExe({"-x", "-f", archive.string(), "-T", "absent"}, inDirectory(work));
    EXPECT_EQ(noList.code, 2);
    EXPECT_NE(noList.err.find("absent: Cannot open"), std::string::npos);
    // Without -f the archive's name is taken from the TAPE variable, and the message must show
    // that name.
    const RunResult noTape =
        tarExe({"-t"}, {.directory = work, .input = {}, .environment = {{"TAPE", "/nonexistent/tape"}}});
    EXPECT_EQ(noTape.code, 2);
    EXPECT_NE(noTape.err.find("/nonexistent/tape: Cannot open"), std::string::npos);
}

TEST_F(BadInput, WrongArgumentsEndFatallyWithTheUsage)
{
    // Neither an archive nor a directory is given: the blocking factor alone has to end the run.
    const RunResult result = tarExe({"-x", "-b", "9000"});
    EXPECT_EQ(result.code, 2);
    EXPECT_NE(result.err.find("invalid blocking factor"), std::string::npos);
    EXPECT_NE(result.err.find("Usage: TAR.EXE"), std::string::npos);
    EXPECT_TRUE(allLinesEndInCrLf(result.err));
}

TEST_F(BadInput, NamesThatSelectNothingAreReported)
{
    // The backslash and r in the third name are two plain characters, not a carriage return. The
    // fourth name starts with a NUL, so its length of 10 is given; otherwise the string would end
    // before it began. The last name, 200000 letters long, has no message of its own checked.
    writeFile(scratch / "list", "first\r\nnot there\r\nL\\r\r\n" + std::string("\0\xff\x01 binary", 10) + "\r\n" +
                                    std::string(200000, 'n') + "\r\n");
    const RunResult result =
        tarExe({"-E", "-x", "-f", archive.string(), "-T", (scratch / "list").string()}, inDirectory(work));
    // One name was found and the others were not, which is a lesser result than the 2 of a fatal
    // error.
    EXPECT_EQ(result.code, 1);
    EXPECT_EQ(readFile(work / "first"), std::string(3000, '1'));
    EXPECT_FALSE(fs::exists(work / "second"));
    EXPECT_NE(result.err.find("TAR.EXE: not there: Not found in archive\r\n"), std::string::npos);
    EXPECT_NE(result.err.find("TAR.EXE: L\\r: Not found in archive\r\n"), std::string::npos);
    // NUL and 0x01 are shown as a backslash and three octal digits, while 0xff comes out as the
    // byte it is.
    EXPECT_NE(result.err.find("TAR.EXE: \\000\xff\\001 binary: Not found in archive\r\n"), std::string::npos);
}

TEST_F(BadInput, RandomDamageNeverCrashes)
{
    // The seed is fixed and the generator's sequence is set by the C++ standard, so a failing
    // round can be run again.
    std::mt19937 random(20240101);
    for (int round = 0; round < 40; ++round) {
        std::string damaged = good;
        // Goes from 1 in round 0 to 8 in round 7, then starts again at 1.
        const int flips = 1 + round % 8;
        for (int i = 0; i < flips; ++i)
            damaged[random() % damaged.size()] = static_cast<char>(random());
        // Every fifth round, 8 of the 40, also cuts the archive at a random place, possibly down
        // to nothing.
        if (round % 5 == 4)
            damaged.resize(random() % damaged.size());
        // Files from the last round would otherwise be met by this one's extraction and
        // comparison.
        fs::remove_all(work);
        fs::create_directory(work);
        writeFile(scratch / "bad.tar", damaged);
        // Extraction comes first so that -d has files to compare with.
        for (const char *mode : {"-x", "-t", "-d"}) {
            const RunResult result = tarExe({"-E", mode, "-f", (scratch / "bad.tar").string()}, inDirectory(work));
            EXPECT_GE(result.code, 0);
            EXPECT_LE(result.code, 2) << "round " << round << "\n" << result.err;
        }
        EXPECT_TRUE(noTemporaryFiles());
    }
}

} // namespace
