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

// True while the process holds a file open in the directory other than the directory itself: the
// member it is writing, with a name or without one.
bool writingIn(pid_t process, const fs::path &directory)
{
    std::error_code error;
    for (const auto &entry : fs::directory_iterator("/proc/" + std::to_string(process) + "/fd", error)) {
        const std::string target = fs::read_symlink(entry.path(), error).string();
        if (target.starts_with(directory.string() + "/"))
            return true;
    }
    return false;
}

struct StopCase
{
    const char *label;
    bool buffered;
    bool namedTemporary; // without /proc, the archiver writes under a temporary name
};

// Feeds TAR.EXE an archive through a pipe, stops feeding in the middle of a large member, and ends
// the archiver with SIGTERM while it waits for the rest.
class Stopped : public testing::TestWithParam<StopCase>
{};

TEST_P(Stopped, TerminationLeavesTheOriginalInPlace)
{
    if (GetParam().namedTemporary && !procCanBeHidden())
        GTEST_SKIP() << "cannot hide /proc here";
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
    if (GetParam().buffered)
        arguments.push_back("--buffered");
    if (GetParam().namedTemporary)
        arguments = withoutProc(arguments);
    std::vector<char *> argv;
    for (std::string &argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    pid_t child = 0;
    ASSERT_EQ(posix_spawnp(&child, argv[0], &actions, nullptr, argv.data(), environ), 0);
    posix_spawn_file_actions_destroy(&actions);
    close(pipeEnds[0]);

    const std::size_t part = archive.size() / 3;
    ASSERT_EQ(write(pipeEnds[1], archive.data(), part), static_cast<ssize_t>(part));
    // Wait (generously) until the archiver is writing the member.
    const pid_t archiver = GetParam().namedTemporary ? 0 : child;
    const auto writing = [&] { return archiver != 0 ? writingIn(archiver, work) : temporaryFileIn(work); };
    for (int wait = 0; wait < 3000 && !writing(); ++wait)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_TRUE(writing());

    kill(child, SIGTERM);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    close(pipeEnds[1]);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM);
    EXPECT_EQ(readFile(work / "big"), "the complete original");
    EXPECT_FALSE(temporaryFileIn(work));
}

void PrintTo(const StopCase &stopCase, std::ostream *out)
{
    *out << stopCase.label;
}

INSTANTIATE_TEST_SUITE_P(Reading, Stopped,
                         testing::Values(StopCase{"Direct", false, false}, StopCase{"Buffered", true, false},
                                         StopCase{"DirectNamed", false, true}, StopCase{"BufferedNamed", true, true}),
                         [](const testing::TestParamInfo<StopCase> &info) { return std::string(info.param.label); });

} // namespace
