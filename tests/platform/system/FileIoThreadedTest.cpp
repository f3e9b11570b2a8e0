/*
 * Sends a known pattern through a pipe while a third thread keeps signalling both ends, to check
 * that writeAll and readSome carry on through interruptions. The writer thread fills the pipe and
 * closes its end, and the test thread reads until readSome returns 0. The flag `done` then stops
 * the interrupter.
 */
#include "platform/system/FileIo.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <pthread.h>
#include <string>
#include <thread>
#include <unistd.h>

namespace {

extern "C" void ignoreSignal(int) {}

// SIGUSR1 with a handler that does nothing, installed without SA_RESTART: while it lives, the
// signal ends a blocking read or write early, with EINTR or a short count.
class InterruptingSignal
{
public:
    InterruptingSignal()
    {
        struct sigaction action = {};
        action.sa_handler = ignoreSignal;
        sigemptyset(&action.sa_mask);
        sigaction(SIGUSR1, &action, &previous);
    }
    ~InterruptingSignal() { sigaction(SIGUSR1, &previous, nullptr); }
    InterruptingSignal(const InterruptingSignal &) = delete;
    InterruptingSignal &operator=(const InterruptingSignal &) = delete;

private:
    struct sigaction previous = {};
};

TEST(FileIoThreadedTest, ReadsAndWritesGoOnThroughSignals)
{
    // Installed before a signal can be sent, since the default action of SIGUSR1 ends the process.
    const InterruptingSignal interrupting;
    int ends[2];
    ASSERT_EQ(pipe2(ends, O_CLOEXEC), 0);
    // 4 MiB is far more than a pipe holds by default, so the writer has to block. The pattern
    // repeats after 251 bytes: losing one 4096-byte buffer would shift it by 80 and show.
    std::string sent(4 << 20, '\0');
    for (std::size_t i = 0; i < sent.size(); ++i)
        sent[i] = static_cast<char>(i * 7 % 251);

    std::atomic<bool> written{false};
    std::thread writer([&] {
        written.store(writeAll(ends[1], sent.data(), sent.size()));
        // Without this close the reader would wait forever instead of seeing the end.
        close(ends[1]);
    });
    std::atomic<bool> done{false};
    const pthread_t reader = pthread_self();
    const pthread_t writerThread = writer.native_handle();
    std::thread interrupter([&] {
        while (!done.load()) {
            pthread_kill(reader, SIGUSR1);
            pthread_kill(writerThread, SIGUSR1);
            std::this_thread::sleep_for(std::chrono::microseconds(50));
        }
    });

    std::string received;
    char buffer[4096];
    ssize_t got = 0;
    while ((got = readSome(ends[0], buffer, sizeof buffer)) > 0)
        received.append(buffer, static_cast<std::size_t>(got));
    done.store(true);
    // Joined before the writer, whose thread id must not be signalled once it has been joined.
    interrupter.join();
    writer.join();
    close(ends[0]);

    EXPECT_EQ(got, 0) << "the end, not a failure";
    EXPECT_TRUE(written.load());
    ASSERT_EQ(received.size(), sent.size());
    EXPECT_TRUE(received == sent);
}

} // namespace
