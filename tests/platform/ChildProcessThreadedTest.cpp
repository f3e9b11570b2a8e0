/*
 * Runs short shell scripts through runProgram and checks its two separate answers: `error` for a
 * program that could not be started, `value` for the result code of one that ran. The scripts
 * judge for themselves what they were given, such as name, argument, input and environment, and
 * tell it by their exit code.
 */
#include "platform/system/ChildProcess.h"
#include "platform/system/PrivateFolder.h"
#include "tests/support/StandInProgram.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <unistd.h>

namespace {

struct RunCase
{
    const char *name;
    const char *script;
    int resultCode;
};

void PrintTo(const RunCase &run, std::ostream *out)
{
    *out << run.name;
}

class RunProgramTest : public ::testing::TestWithParam<RunCase>
{
protected:
    void SetUp() override { ASSERT_TRUE(temporary.isValid()); }

    std::string writeScript(const std::string &body,
                            std::filesystem::perms permissions = std::filesystem::perms::owner_all)
    {
        const std::filesystem::path path = folder / "TAPE.EXE";
        writeStandInProgram(path, body, permissions);
        return path.string();
    }

    // Must stay declared before `folder`, which is initialised from it.
    const PrivateFolder temporary{"kobrant-run"};
    const std::filesystem::path folder = temporary.folderPath();
};

TEST_P(RunProgramTest, GivesTheResultCodeOnceTheProgramHasEnded)
{
    const SystemResult<int> result = runProgram(writeScript(GetParam().script), {"REWIND"});
    EXPECT_EQ(result.error, 0);
    EXPECT_EQ(result.value, GetParam().resultCode);
}

// The shell's `read` gives 1 at the end of its input, so that case shows that the program gets no
// input and does not wait for a terminal. An end by signal counts as 128 plus its number, 143 for
// SIGTERM.
INSTANTIATE_TEST_SUITE_P(Cases, RunProgramTest,
                         ::testing::Values(RunCase{"Success", "exit 0", 0}, RunCase{"Failure", "exit 3", 3},
                                           RunCase{"GetsItsNameAndArgument",
                                                   "[ \"${0##*/}\" = TAPE.EXE ] && [ $# = 1 ] && [ \"$1\" = REWIND ]",
                                                   0},
                                           RunCase{"ReadsNothingFromTheTerminal", "read line; exit $?", 1},
                                           RunCase{"KilledBySignal", "kill -TERM $$", 128 + SIGTERM}),
                         [](const ::testing::TestParamInfo<RunCase> &info) { return std::string(info.param.name); });

TEST_F(RunProgramTest, AProgramThatCannotBeStartedGivesTheErrno)
{
    EXPECT_EQ(runProgram((folder / "missing").string(), {}).error, ENOENT);
    // A file without any execute permission gives EACCES, for root as well, so the case does not
    // depend on who runs the tests.
    EXPECT_EQ(runProgram(writeScript("exit 0", std::filesystem::perms::owner_read), {}).error, EACCES);
}

// A variable given replaces the inherited one of that name, and only that one: TAPES is not TAPE.
TEST_F(RunProgramTest, SetsTheGivenVariablesOverTheInheritedEnvironment)
{
    ::setenv("TAPE", "/dev/nst0", 1);
    ::setenv("TAPES", "kept", 1);
    // The chain gives 0 only if every condition holds. The count of lines starting with "TAPE="
    // must be 1, so the inherited entry may not remain beside the new one. The blank in the value
    // shows that it arrives in one piece.
    const std::string script = "[ \"$TAPE\" = '/srv/a b.tar' ] && [ \"$TAPES\" = kept ] && "
                               "[ \"$(env | grep -c '^TAPE=')\" = 1 ] && [ \"$NEW\" = '' ]";
    const SystemResult<int> result = runProgram(writeScript(script), {}, {"TAPE=/srv/a b.tar", "NEW="});
    ::unsetenv("TAPE");
    ::unsetenv("TAPES");
    // Checked apart from the value: the script must have run before its result code means
    // anything.
    EXPECT_EQ(result.error, 0);
    EXPECT_EQ(result.value, 0);
}

} // namespace
