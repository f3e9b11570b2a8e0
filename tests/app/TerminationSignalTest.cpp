// The real program, ended by the signals a desktop session or a terminal sends.
#include "platform/system/PrivateFolder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>

extern char **environ;

namespace fs = std::filesystem;

namespace {

using namespace std::chrono_literals;

// Starts Kobrant, the built one or the copy `program`, under the offscreen platform with `temporary`
// as its temporary directory.
pid_t startKobrant(const fs::path &temporary, std::string program = KOBRANT_PROGRAM_DIR "/Kobrant")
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

// Sends the signal under test once the private folder is there, which is before the main window
// is: Kobrant must end through its ordinary path, with status 0 and without the folder.
void endDuringStartUp(const fs::path &temporary, pid_t kobrant, int signalNumber)
{
    ASSERT_GT(kobrant, 0);
    EXPECT_TRUE(waitFor([&] { return holdsPrivateFolder(temporary); }, 60s)) << "Kobrant did not start";
    kill(kobrant, signalNumber);

    int status = 0;
    const bool ended = waitFor([&] { return waitpid(kobrant, &status, WNOHANG) == kobrant; }, 60s);
    if (!ended) {
        kill(kobrant, SIGKILL);
        waitpid(kobrant, &status, 0);
    }
    ASSERT_TRUE(ended) << "Kobrant did not end";
    EXPECT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_FALSE(holdsPrivateFolder(temporary)) << "the private folder is left behind";
}

class TerminationSignalTest : public testing::TestWithParam<int>
{};

TEST_P(TerminationSignalTest, ClosesThroughTheOrdinaryPathAndRemovesThePrivateFolder)
{
    const PrivateFolder temporary("kobrant-signal");
    ASSERT_TRUE(temporary.isValid());
    endDuringStartUp(temporary.folderPath(), startKobrant(temporary.folderPath()), GetParam());
}

// A FIFO without a writer in place of Kobrant.ini held start-up in its open, and the signals with it.
TEST_P(TerminationSignalTest, AKobrantIniThatIsAFifoHoldsNeitherStartUpNorTheSignal)
{
    const PrivateFolder temporary("kobrant-signal");
    ASSERT_TRUE(temporary.isValid());
    const fs::path program = fs::path(temporary.folderPath()) / "program";
    fs::create_directory(program);
    for (const char *file : {"Kobrant", "Kobrant.dll"})
        fs::copy_file(fs::path(KOBRANT_PROGRAM_DIR) / file, program / file);
    ASSERT_EQ(mkfifo((program / "Kobrant.ini").c_str(), 0600), 0);
    endDuringStartUp(temporary.folderPath(), startKobrant(temporary.folderPath(), program / "Kobrant"), GetParam());
}

INSTANTIATE_TEST_SUITE_P(Signals, TerminationSignalTest, testing::Values(SIGTERM, SIGINT, SIGHUP),
                         [](const testing::TestParamInfo<int> &info) { return std::string(sigabbrev_np(info.param)); });

} // namespace
