/*
 * Runs the built TAPE.EXE through the shell and checks its result code and output. The code is 0
 * for a regular file, 1 for a device that cannot be rewound and 2 for a wrong command line.
 * runTape gathers both for every test, and the fixture supplies a private folder for the files
 * named in TAPE.
 */
#include "platform/system/PrivateFolder.h"
#include "tests/support/TestFiles.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace {

struct TapeRun
{
    int resultCode;
    std::string output;
};

// Runs TAPE.EXE with `arguments` and TAPE set to `device` (unset when empty), both output
// streams gathered.
TapeRun runTape(const std::string &arguments, const std::optional<std::string> &device)
{
    // `env -u` keeps a TAPE set in the tests' own environment from reaching the program; an empty
    // string still sets the variable, to nothing.
    const std::string environment = device ? "TAPE='" + *device + "' " : "env -u TAPE ";
    // The arguments are left unquoted for the shell to split: "REWIND extra" arrives as two,
    // "'REWIND '" as one with its blank.
    const std::string command = environment + "'" KOBRANT_TAPE_PROGRAM "' " + arguments + " 2>&1";
    FILE *pipe = popen(command.c_str(), "r");
    TapeRun run{-1, {}};
    if (pipe == nullptr)
        return run;
    char buffer[4096];
    for (std::size_t count; (count = fread(buffer, 1, sizeof buffer, pipe)) > 0;)
        run.output.append(buffer, count);
    const int status = pclose(pipe);
    // A program ended by a signal gives -1, as a failed popen does, which matches none of the
    // expected codes.
    run.resultCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

int lineCount(const std::string &output)
{
    int lines = 0;
    // Counts CR LF pairs only; a bare line feed adds nothing.
    for (std::string::size_type at = 0; (at = output.find("\r\n", at)) != std::string::npos; at += 2)
        ++lines;
    return lines;
}

class TapeProgramTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(temporary.isValid()); }

    const PrivateFolder temporary{"kobrant-tape"};
    // Declared after `temporary`, which must exist before its path is asked for.
    const std::filesystem::path folder = temporary.folderPath();
};

TEST_F(TapeProgramTest, ARegularFileHasNothingToRewind)
{
    const std::string archive = writeFile(folder / "archive.tar", "not a tape");
    const TapeRun run = runTape("REWIND", archive);
    EXPECT_EQ(run.resultCode, 0);
    EXPECT_EQ(run.output, "");
}

struct DeviceCase
{
    const char *name;
    std::optional<std::string> device; // below the test's folder when relative and not empty
    std::string mentioned;
};

// GoogleTest finds this overload and shows the case's name in its messages.
void PrintTo(const DeviceCase &device, std::ostream *out)
{
    *out << device.name;
}

class TapeDeviceTest : public TapeProgramTest, public ::testing::WithParamInterface<DeviceCase>
{};

TEST_P(TapeDeviceTest, ADeviceThatCannotBeRewoundEndsWithOneLineOfReason)
{
    const DeviceCase &device = GetParam();
    std::optional<std::string> path = device.device;
    // An empty path is left alone: joined to the folder it would name the folder itself and no
    // longer test the default device. "." becomes a path inside the private folder, hence the
    // expected "kobrant-tape-".
    if (path && !path->empty() && !path->starts_with('/'))
        path = (folder / *path).string();
    const TapeRun run = runTape("REWIND", path);
    EXPECT_EQ(run.resultCode, 1);
    EXPECT_EQ(lineCount(run.output), 1) << run.output;
    // Together with the count of 1, this leaves no text after the only line end.
    EXPECT_TRUE(run.output.ends_with("\r\n")) << run.output;
    EXPECT_NE(run.output.find(device.mentioned), std::string::npos) << run.output;
}

INSTANTIATE_TEST_SUITE_P(Cases, TapeDeviceTest,
                         ::testing::Values(DeviceCase{"Missing", "missing-device", "missing-device"},
                                           DeviceCase{"NotATape", "/dev/null", "/dev/null"},
                                           DeviceCase{"AFolder", ".", "kobrant-tape-"},
                                           DeviceCase{"DefaultDeviceWhenTapeIsUnset", std::nullopt, "/dev/nst0"},
                                           DeviceCase{"DefaultDeviceWhenTapeIsEmpty", "", "/dev/nst0"}),
                         [](const ::testing::TestParamInfo<DeviceCase> &info) { return std::string(info.param.name); });

class TapeCommandLineTest : public TapeProgramTest, public ::testing::WithParamInterface<const char *>
{};

TEST_P(TapeCommandLineTest, AnyOtherCommandLineGetsTheUsage)
{
    // REWIND succeeds on such a file, so the code 2 comes from the command line and not from the
    // device.
    const std::string archive = writeFile(folder / "archive.tar", "not a tape");
    const TapeRun run = runTape(GetParam(), archive);
    EXPECT_EQ(run.resultCode, 2);
    EXPECT_TRUE(run.output.starts_with("Usage: TAPE.EXE REWIND\r\n")) << run.output;
    EXPECT_TRUE(run.output.ends_with("\r\n")) << run.output;
}

INSTANTIATE_TEST_SUITE_P(Cases, TapeCommandLineTest,
                         ::testing::Values("", "rewind", "STATUS", "REWIND extra", "'REWIND '"));

} // namespace
