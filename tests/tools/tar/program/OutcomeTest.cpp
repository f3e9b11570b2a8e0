/*
 * Checks how a run of TAR.EXE ends when something is wrong, by its result code and its messages. A
 * cut archive or an output that cannot be written has to give 2; a malformed extended header or a
 * decompressor that fails late gives 1, with the rest of the work done. Names that are not UTF-8
 * are no fault and give 0 without a message. The same bytes are sent through several ways of
 * reading, as each has to come to the same outcome.
 */
#include "tests/tools/tar/program/TarHarness.h"

#include <gtest/gtest.h>

namespace {

using namespace tarharness;
namespace fs = std::filesystem;

// Runs TAR.EXE with the archive's bytes coming through a pipe on standard input.
RunResult tarExeFromPipe(const fs::path &archive, const std::vector<std::string> &arguments, const RunOptions &options)
{
    // The archive becomes $0 and the program with its arguments "$@", so that odd characters in
    // them need no quoting. A pipeline's status is that of its last command, here TAR.EXE's, so a
    // cat that is stopped early does not count.
    std::vector<std::string> command{"sh", "-c", "cat -- \"$0\" | \"$@\"", archive.string(), tarExePath()};
    command.insert(command.end(), arguments.begin(), arguments.end());
    command.insert(command.end(), {"-f", "-"});
    return run(command, options);
}

// One megabyte member followed by a small one, as GNU tar writes them.
fs::path writeTwoMembers(const ScratchDirectory &scratch)
{
    // The file is 256 * 4096 = 1048576 bytes, and naming big.bin first on tar's command line puts
    // it at the start of the archive. The cut offsets in the test below rest on both.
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
    // The first header ends at 512 and the data at 1049088, so 600000 lies inside the data. As 1
    // MiB is a multiple of 512, no padding follows and the second header starts right there; the
    // other cut, at 1049188, leaves 100 of its 512 bytes.
    const std::size_t inBigData = 600000;
    const std::size_t inSecondHeader = 512 + (1 << 20) + 100;
    // The last mode selects the member behind the big one, so the cut has to be noticed while data
    // is passed over or a header is read, not while a selected file is written. With -d the run
    // directory is empty, and the cut must still decide the result.
    const std::vector<std::vector<std::string>> modes = {{"-t", "-R"}, {"-x"}, {"-d"}, {"-x", "after.txt"}};
    enum class Input { file, buffered, standardInput, pipe, gzip };
    const std::vector<std::pair<Input, const char *>> inputs = {{Input::file, "file"},
                                                                {Input::buffered, "file, --buffered"},
                                                                {Input::standardInput, "standard input from the file"},
                                                                {Input::pipe, "pipe"},
                                                                {Input::gzip, "gzip file"}};
    // -k keeps whole.tar beside the compressed copy.
    shell("gzip -n -k whole.tar", scratch.path());
    const std::string compressed = readFile(scratch / "whole.tar.gz");
    int runs = 0;
    for (const std::size_t cut : {inBigData, inSecondHeader}) {
        const fs::path cutArchive = scratch / "cut.tar";
        writeFile(cutArchive, whole.substr(0, cut));
        const fs::path cutCompressed = scratch / "cut.tar.gz";
        // Cuts the compressed file in the same proportion as the plain one; multiplying first
        // keeps the integer division from giving 0. The place in the tar data is not the same, but
        // the gzip stream ends before its trailer in both cases.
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
                    // Standard input is the file itself here and can be seeked in, unlike the pipe
                    // in the next case.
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
                // Leaves out the first letter to match both "Truncated" and "truncated".
                EXPECT_NE(result.err.find("runcated"), std::string::npos) << result.err;
            }
        }
    }
}

// A ustar archive whose member "f" comes behind a pax extended header that is no list of records,
// and the same members as files in "on disk".
class HeaderWarning : public testing::Test
{
protected:
    void SetUp() override
    {
        // The header's 13 bytes, "not a record" and a newline, lack the length and the "key=value"
        // of a pax record. The members take the running user's ids, because the files written to
        // disk for -d get those too.
        archive = scratch / "warn.tar";
        disk = scratch.make("on disk");
        python(R"PY(
files = [('first', b'1'), (sys.argv[3], b'data'), ('last', b'2')]
with tarfile.open(sys.argv[1], 'w', format=tarfile.USTAR_FORMAT) as t:
    for name, data in files:
        if name == sys.argv[3]:
            bad = tarfile.TarInfo('PaxHeaders/f'); bad.type = tarfile.XHDTYPE; bad.size = 13
            t.addfile(bad, io.BytesIO(b'not a record\n'))
        member(t, name, data, uid=os.getuid(), gid=os.getgid())
        path = os.path.join(sys.argv[2], name)
        open(path, 'wb').write(data)
        os.chmod(path, 0o644)
        os.utime(path, (1700000000, 1700000000))
)PY",
               {archive.string(), disk.string(), memberName()});
    }

    // Lets a derived fixture change the name of the member behind the bad header. SetUp asks for
    // it and not a constructor, where the call would not reach the override.
    virtual std::string memberName() const { return "f"; }

    ScratchDirectory scratch;
    fs::path archive;
    fs::path disk;
};

TEST_F(HeaderWarning, IsToldAndEndsWithOneOnEveryReadPath)
{
    // The catalogue is made from the same archive, with -R for the block numbers that a seek
    // needs. The listing's result is not looked at here, as the first run below repeats it.
    const RunResult listing = tarExe({"-t", "-R", "-f", archive.string()});
    const fs::path catalogue = scratch / "warn.dir";
    writeFile(catalogue, listing.out);
    // Covers reading through, --buffered, and seeking with -D, for extraction as well as
    // comparison.
    const std::vector<std::vector<std::string>> runs = {{"-t", "-R"},
                                                        {"-x", "-v"},
                                                        {"-d"},
                                                        {"--buffered", "-x"},
                                                        {"-x", "-D" + catalogue.string(), "f"},
                                                        {"-d", "-D" + catalogue.string(), "f", "last"}};
    int count = 0;
    for (const auto &arguments : runs) {
        std::vector<std::string> all = arguments;
        SCOPED_TRACE(all.front() + " " + all.back());
        all.insert(all.end(), {"-f", archive.string()});
        const bool compare = arguments[0] == "-d";
        // A comparison needs the files on disk to compare with, while an extraction gets a fresh
        // directory.
        const RunResult result = tarExe(all, inDirectory(compare ? disk : scratch.make(std::to_string(++count))));
        EXPECT_EQ(result.code, 1) << result.err;
        EXPECT_NE(result.err.find("f: Ignoring malformed pax extended attributes"), std::string::npos) << result.err;
        // If the catalogue were turned down, reading the whole archive would bring up the warning
        // as well, and the runs with -D would say nothing about the seek.
        EXPECT_EQ(result.err.find("reading the whole archive"), std::string::npos) << result.err;
    }
}

// The warning stays when the member's own name is not UTF-8 either.
class HeaderWarningOnRawName : public HeaderWarning
{
protected:
    // The byte 0xff cannot occur in UTF-8.
    std::string memberName() const override { return "f\xff"; }
};

// Such a name by itself must pass without a message, as NamesNotUtf8 demands below. Whatever keeps
// quiet about the name must not swallow the warning about the header with it.
TEST_F(HeaderWarningOnRawName, IsNotTakenForTheNamesCharacterSet)
{
    const RunResult result = tarExe({"-t", "-f", archive.string()});
    EXPECT_EQ(result.code, 1) << result.err;
    EXPECT_NE(result.err.find("Ignoring malformed pax extended attributes"), std::string::npos) << result.err;
}

TEST(ArchiveClose, FailureOfTheDecompressorIsTold)
{
    // libarchive hands lzop archives to an external "lzop -d"; this one gives a whole tar archive
    // with more behind it and ends with status 3, as a decompressor does that finds damage late. The
    // status comes out only when the archive is closed.
    ScratchDirectory scratch;
    const fs::path tree = scratch.make("tree");
    writeFile(tree / "file", "contents");
    const fs::path tarArchive = scratch / "inner.tar";
    shell("tar -cf '" + tarArchive.string() + "' file", tree);
    const fs::path bin = scratch.make("bin");
    // The script first reads its input to the end, so that the program feeding it does not meet a
    // closed pipe. A million zero bytes then follow the archive, so the exit status comes well
    // behind the last member.
    writeFile(bin / "lzop",
              "#!/bin/sh\ncat >/dev/null\ncat '" + tarArchive.string() + "'\nhead -c 1000000 /dev/zero\nexit 3\n");
    // Without the execute bit the script could not be started as a command.
    fs::permissions(bin / "lzop", fs::perms::owner_all);
    // The lzop signature has a NUL in it, so its length of 9 is given; the string would otherwise
    // end after four bytes. The filler behind it is never decoded, as the script throws its input
    // away.
    writeFile(scratch / "a.tar.lzo", std::string("\x89LZO\0\r\n\x1a\n", 9) + std::string(100, 'x'));
    RunOptions options;
    // Standing first in PATH, the script is found before an lzop that may be installed.
    options.environment.emplace_back("PATH", bin.string() + ":" + std::getenv("PATH"));
    const RunResult result = tarExe({"-t", "-f", (scratch / "a.tar.lzo").string()}, options);
    // The member is listed although the run ends with 1: the late failure adds to the output and
    // does not replace it.
    EXPECT_NE(result.out.find(" file\r\n"), std::string::npos) << result.out;
    EXPECT_EQ(result.code, 1) << result.err;
    EXPECT_NE(result.err.find("status 3"), std::string::npos) << result.err;
}

TEST(StandardOutput, ThatCannotTakeTheListingIsFatalWithTheSystemsReason)
{
    // Writes to this Linux device fail with "No space left on device", which stands in for a full
    // disk.
    if (!fs::exists("/dev/full"))
        GTEST_SKIP() << "no /dev/full here";
    ScratchDirectory scratch;
    const fs::path tree = scratch.make("tree");
    writeFile(tree / "file", "contents");
    const fs::path archive = scratch / "a.tar";
    shell("tar -cf '" + archive.string() + "' file", tree);
    // The shell makes the redirection and exec puts TAR.EXE in its place, so the code and the
    // error text are the program's own.
    const RunResult result = run({"sh", "-c", "exec \"$0\" -t -f \"$1\" > /dev/full", tarExePath(), archive.string()});
    EXPECT_EQ(result.code, 2);
    EXPECT_EQ(result.err, "TAR.EXE: Cannot write the output: No space left on device\r\n");
}

// GNU tar's pax format keeps a name that is not UTF-8 as it is; every mode takes it byte for byte
// and without a word.
TEST(NamesNotUtf8, PassQuietlyInEveryMode)
{
    ScratchDirectory scratch;
    const fs::path tree = scratch.make("tree");
    // The directory, the file and the link's target each have bytes that are not UTF-8, so names
    // and link targets are both put to the test.
    const std::string raw = "raw\xff\xfe name";
    fs::create_directory(tree / ("dir\xe9"));
    writeFile(tree / ("dir\xe9") / raw, "contents");
    fs::create_symlink(raw, tree / "link");
    const fs::path archive = scratch / "raw.tar";
    shell("tar --format=pax -cf '" + archive.string() + "' *", tree);

    const RunResult listing = tarExe({"-t", "-R", "-f", archive.string()});
    EXPECT_EQ(listing.code, 0);
    EXPECT_EQ(listing.err, "");
    // The bytes stand in the listing as they are, not as escapes.
    EXPECT_NE(listing.out.find(" dir\xe9/" + raw + "\r\n"), std::string::npos) << listing.out;
    EXPECT_NE(listing.out.find(" link -> " + raw + "\r\n"), std::string::npos) << listing.out;

    const fs::path target = scratch.make("target");
    const RunResult extraction = tarExe({"-x", "-v", "-p", "-f", archive.string()}, inDirectory(target));
    EXPECT_EQ(extraction.code, 0);
    EXPECT_EQ(extraction.err, "");
    EXPECT_EQ(readFile(target / ("dir\xe9") / raw), "contents");
    // The link has no file to lead to, as its target's name exists in the subdirectory alone, so
    // the target is read and not followed.
    EXPECT_EQ(fs::read_symlink(target / "link"), raw);

    // Runs in the tree the archive was made from, where nothing differs; a name altered on the way
    // would be reported as missing.
    const RunResult comparison = tarExe({"-d", "-f", archive.string()}, inDirectory(tree));
    EXPECT_EQ(comparison.code, 0);
    EXPECT_EQ(comparison.err, "");
}

} // namespace
