// The real program, ended by the signals a desktop session or a terminal sends.
#include "platform/PrivateFolder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include <spawn.h>
#include <sys/wait.h>

extern char **environ;

namespace fs = std::filesystem;

namespace {

using namespace std::chrono_literals;

// Starts the built Kobrant under the offscreen platform with `temporary` as its temporary directory.
pid_t startKobrant(const fs::path &temporary)
{
    std::vector<std::string> environment;
    for (char **entry = environ; *entry != nullptr; ++entry) {
        const std::string text = *entry;
        if (!text.starts_with("TMPDIR=") && !text.starts_with("QT_QPA_PLATFORM="))
            environment.push_back(text);
    }
    environment.push_back("TMPDIR=" + temporary.string());
    environment.push_back("QT_QPA_PLATFORM=offscreen");
    std::vector<char *> environmentPointers;
    for (std::string &text : environment)
        environmentPointers.push_back(text.data());
    environmentPointers.push_back(nullptr);

    std::string program = KOBRANT_PROGRAM_DIR "/Kobrant";
    char *arguments[] = {program.data(), nullptr};
    pid_t child = -1;
    if (posix_spawn(&child, program.c_str(), nullptr, nullptr, arguments, environmentPointers.data()) != 0)
        return -1;
    return child;
}

// Whether Kobrant's private folder for the list file is in `temporary`.
bool holdsPrivateFolder(const fs::path &temporary)
{
    for (const fs::directory_entry &entry : fs::directory_iterator(temporary)) {
        if (entry.path().filename().string().starts_with("kobrant-"))
            return true;
    }
    return false;
}

bool waitFor(const std::function<bool()> &condition, std::chrono::seconds limit)
{
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(10ms);
    }
    return true;
}

class TerminationSignalTest : public testing::TestWithParam<int>
{};

TEST_P(TerminationSignalTest, ClosesThroughTheOrdinaryPathAndRemovesThePrivateFolder)
{
    const PrivateFolder temporary("kobrant-signal");
    ASSERT_TRUE(temporary.isValid());
    const pid_t kobrant = startKobrant(temporary.folderPath());
    ASSERT_GT(kobrant, 0);

    // The signals are caught before the private folder is made.
    EXPECT_TRUE(waitFor([&] { return holdsPrivateFolder(temporary.folderPath()); }, 60s)) << "Kobrant did not start";
    kill(kobrant, GetParam());

    int status = 0;
    const bool ended = waitFor([&] { return waitpid(kobrant, &status, WNOHANG) == kobrant; }, 60s);
    if (!ended) {
        kill(kobrant, SIGKILL);
        waitpid(kobrant, &status, 0);
    }
    ASSERT_TRUE(ended) << "Kobrant did not end";
    EXPECT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_FALSE(holdsPrivateFolder(temporary.folderPath())) << "the private folder is left behind";
}

INSTANTIATE_TEST_SUITE_P(Signals, TerminationSignalTest, testing::Values(SIGTERM, SIGINT, SIGHUP),
                         [](const testing::TestParamInfo<int> &info) { return std::string(sigabbrev_np(info.param)); });

} // namespace
