#include "tests/tools/tar/program/TarHarness.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

extern char **environ;

namespace {

using namespace tarharness;
namespace fs = std::filesystem;

bool temporaryFileIn(const fs::path &directory)
{
    for (const auto &entry : fs::directory_iterator(directory))
        if (entry.path().filename().string().starts_with(".TAR.EXE."))
            return true;
    return false;
}

// Feeds TAR.EXE an archive through a pipe, stops feeding in the middle of a large member, and ends
// the archiver with SIGTERM while it waits for the rest.
class Stopped : public testing::TestWithParam<const char *> {};

TEST_P(Stopped, TerminationLeavesTheOriginalInPlace)
{
    ScratchDirectory scratch;
    const fs::path work = scratch.make("work");
    python("with tarfile.open(sys.argv[1], 'w') as t: member(t, 'big', b'new data ' * (2 << 20))",
           {(scratch / "big.tar").string()});
    writeFile(work / "big", "the complete original");
    const std::string archive = readFile(scratch / "big.tar");

    int pipeEnds[2];
    ASSERT_EQ(pipe(pipeEnds), 0);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[0], 0);
    posix_spawn_file_actions_addclose(&actions, pipeEnds[1]);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addchdir_np(&actions, work.c_str());
    std::vector<std::string> arguments{tarExePath(), "-v", "-x", "-f", "-"};
    if (*GetParam() != '\0')
        arguments.push_back(GetParam());
    std::vector<char *> argv;
    for (std::string &argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    pid_t child = 0;
    ASSERT_EQ(posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), environ), 0);
    posix_spawn_file_actions_destroy(&actions);
    close(pipeEnds[0]);

    const std::size_t part = archive.size() / 3;
    ASSERT_EQ(write(pipeEnds[1], archive.data(), part), static_cast<ssize_t>(part));
    // Wait (generously) until the archiver has started writing the member.
    for (int wait = 0; wait < 3000 && !temporaryFileIn(work); ++wait)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_TRUE(temporaryFileIn(work));

    kill(child, SIGTERM);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    close(pipeEnds[1]);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM);
    EXPECT_EQ(readFile(work / "big"), "the complete original");
    EXPECT_FALSE(temporaryFileIn(work));
}

INSTANTIATE_TEST_SUITE_P(Reading, Stopped, testing::Values("", "--buffered"),
                         [](const testing::TestParamInfo<const char *> &info) {
                             return *info.param == '\0' ? std::string("Direct") : std::string("Buffered");
                         });

} // namespace
