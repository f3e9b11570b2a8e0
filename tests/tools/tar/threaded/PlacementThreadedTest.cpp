#include "tools/tar/OrderedWorker.h"
#include "tools/tar/Reporter.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

namespace {

// Points standard output and standard error at one file for the test's lifetime, so that the order
// of everything the reporter writes to either can be read back.
class CapturedOutput
{
public:
    CapturedOutput()
    {
        std::fflush(nullptr);
        savedOut = dup(STDOUT_FILENO);
        savedErr = dup(STDERR_FILENO);
        std::FILE *file = std::tmpfile();
        capture = dup(fileno(file));
        std::fclose(file);
        dup2(capture, STDOUT_FILENO);
        dup2(capture, STDERR_FILENO);
    }
    ~CapturedOutput()
    {
        restore();
        close(capture);
    }
    std::string text()
    {
        restore();
        std::string all;
        char buffer[4096];
        ssize_t got = 0;
        for (off_t offset = 0; (got = pread(capture, buffer, sizeof buffer, offset)) > 0; offset += got)
            all.append(buffer, static_cast<std::size_t>(got));
        return all;
    }

private:
    void restore()
    {
        if (savedOut < 0)
            return;
        dup2(savedOut, STDOUT_FILENO);
        dup2(savedErr, STDERR_FILENO);
        close(savedOut);
        close(savedErr);
        savedOut = savedErr = -1;
    }
    int savedOut = -1;
    int savedErr = -1;
    int capture = -1;
};

// Members finished on the worker while the main thread reports the next ones: the output must read
// as if one thread had done it all, the worker's failures where their members stand.
TEST(PlacementThreaded, WorkerOutcomesKeepTheirPlaceAmongLaterOutput)
{
    constexpr int members = 2000;
    std::string expected;
    std::string written;
    int result = 0;
    {
        CapturedOutput output;
        {
            Reporter reporter(true);
            OrderedWorker worker;
            for (int i = 0; i < members; ++i) {
                const std::string name = "m" + std::to_string(i);
                reporter.memberLine(name);
                expected += name + "\r\n";
                if (i % 7 == 3) {
                    reporter.memberMessage(name, "told at once");
                    expected += "TAR.EXE: " + name + ": told at once\r\n";
                }
                reporter.holdOutput();
                const bool fails = i % 5 == 0;
                worker.post([&reporter, name, fails] { reporter.releaseOutput(name, fails ? "Cannot open" : ""); });
                if (fails)
                    expected += "TAR.EXE: " + name + ": Cannot open\r\n";
                if (i % 100 == 99)
                    worker.drain();
            }
            worker.drain();
            reporter.message("done");
            expected += "TAR.EXE: done\r\n";
            result = reporter.result();
        }
        written = output.text();
    }
    EXPECT_EQ(written, expected);
    EXPECT_EQ(result, 1);
}

// Tasks run one at a time in the order posted; drain and destruction wait for all of them.
TEST(PlacementThreaded, TasksRunInOrderAndAllOfThemRun)
{
    std::vector<int> ran;
    {
        OrderedWorker worker;
        for (int i = 0; i < 500; ++i)
            worker.post([&ran, i] { ran.push_back(i); });
        worker.drain();
        EXPECT_EQ(ran.size(), 500u);
        for (int i = 500; i < 1000; ++i)
            worker.post([&ran, i] { ran.push_back(i); });
    }
    ASSERT_EQ(ran.size(), 1000u);
    for (int i = 0; i < 1000; ++i)
        EXPECT_EQ(ran[static_cast<std::size_t>(i)], i);
}

// A drain while the worker is still busy runs the tasks waiting behind it on the draining thread:
// still one at a time and in order (the tasks share a vector without a lock of their own), and the
// worker goes on with what is posted after the drain.
TEST(PlacementThreaded, DrainRunsTheWaitingTasksInOrderBesideABusyWorker)
{
    std::vector<int> ran;
    OrderedWorker worker;
    int next = 0;
    for (int round = 0; round < 200; ++round) {
        std::atomic<bool> go{false};
        worker.post([&ran, &go, value = next++] {
            while (!go.load())
                std::this_thread::yield();
            ran.push_back(value);
        });
        for (int i = 0; i < round % 5; ++i)
            worker.post([&ran, value = next++] { ran.push_back(value); });
        go.store(true);
        worker.drain();
        ASSERT_EQ(ran.size(), static_cast<std::size_t>(next));
    }
    for (int i = 0; i < next; ++i)
        EXPECT_EQ(ran[static_cast<std::size_t>(i)], i);
}

} // namespace
