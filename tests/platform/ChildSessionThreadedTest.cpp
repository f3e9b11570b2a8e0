/*
 * Starts a probe program in child sessions and follows them to their end. What a child writes
 * comes back through the pipe, and its end comes through the termination queue as a session id
 * with a result code. One watcher serves the whole process and is shared by the tests, so a test
 * that starts sessions lets them end before it returns; later tests count on finding no session
 * and no child process. Before a signal is sent, the child's "ready" line is awaited.
 */
#include "platform/system/ChildSession.h"

#include "platform/system/OutputPipe.h"
#include "platform/system/TerminationQueue.h"
#include "platform/system/WindowList.h"
#include "tests/support/ChildProcesses.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <ostream>
#include <string>
#include <sys/resource.h>
#include <unistd.h>
#include <vector>

namespace {

const std::string queueName = "\\QUEUES\\KOBRANT.QUE";

// Counts the entries of /proc/self/fd without "." and "..". It covers the whole process, the
// watcher's descriptors included, so the tests compare two counts and do not expect a fixed
// number.
int openDescriptorCount()
{
    int count = 0;
    DIR *folder = opendir("/proc/self/fd");
    while (const dirent *entry = readdir(folder)) {
        if (entry->d_name[0] != '.')
            ++count;
    }
    closedir(folder);
    return count - 1; // the folder's own descriptor
}

// Reads one CR LF line that the child wrote into the pipe.
std::string readLine(int descriptor)
{
    // Read byte by byte so that nothing after the line feed is taken: the next line stays in the
    // pipe for the next call. The fixture keeps the write end open, so a line that never comes
    // makes this wait and not return empty.
    std::string line;
    char byte = 0;
    while (read(descriptor, &byte, 1) == 1 && byte != '\n')
        line += byte;
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    return line;
}

// Lowers the soft limit of open descriptors to `limit` for as long as it lives. Descriptors that
// are open stay open; poll() then refuses more than `limit` descriptors with EINVAL.
class LoweredDescriptorLimit
{
public:
    explicit LoweredDescriptorLimit(rlim_t limit)
    {
        // EXPECT and not ASSERT, which returns from the function and cannot be used in a
        // constructor.
        EXPECT_EQ(getrlimit(RLIMIT_NOFILE, &original), 0);
        rlimit lowered = original;
        // Only the soft limit changes. The hard limit stays as it was, so the destructor can raise
        // the soft one again without privileges.
        lowered.rlim_cur = limit;
        EXPECT_EQ(setrlimit(RLIMIT_NOFILE, &lowered), 0);
    }
    ~LoweredDescriptorLimit() { setrlimit(RLIMIT_NOFILE, &original); }
    // A copy would restore the limit at its own end, while the first object still needs it
    // lowered.
    LoweredDescriptorLimit(const LoweredDescriptorLimit &) = delete;
    LoweredDescriptorLimit &operator=(const LoweredDescriptorLimit &) = delete;

private:
    rlimit original{};
};

class ChildSessionThreadedTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The queue must exist before a session starts, since sessions are given only its name to
        // report to.
        SystemResult<TerminationQueue> created = TerminationQueue::create(queueName);
        ASSERT_EQ(created.error, 0);
        queue = std::move(created.value);
        ASSERT_EQ(output.create().error, 0);
    }

    // The program can be replaced so that a test can name one that does not exist. The other
    // fields are the same for the sessions started here.
    SystemResult<ChildSessionIds> startProbe(const std::vector<std::string> &arguments,
                                             const std::string &program = KOBRANT_CHILD_PROBE)
    {
        return startChildSession({program, arguments, output.writeEnd(), "Kobrant - tar", queueName});
    }

    // Starts the probe and waits until it has written "ready".
    ChildSessionIds startReadyProbe(const std::string &mode)
    {
        const SystemResult<ChildSessionIds> started = startProbe({mode});
        // ASSERT needs a function that returns nothing, so a failed start is only recorded here
        // and the steps after it still run.
        EXPECT_EQ(started.error, 0);
        EXPECT_EQ(readLine(output.readEnd()), "ready");
        return started.value;
    }

    // The first start prepares the watcher, which keeps one descriptor for the whole process;
    // counts of open descriptors begin after it.
    void runFirstSession()
    {
        ASSERT_EQ(startProbe({"exit", "0"}).error, 0);
        waitForEnd();
    }

    // Takes one element, in the order of arrival. With several sessions running, the caller has to
    // compare the session id to know which one ended.
    TerminationElement waitForEnd()
    {
        const SystemResult<TerminationElement> element = queue.read();
        EXPECT_EQ(element.error, 0);
        return element.value;
    }

    TerminationQueue queue;
    OutputPipe output;
};

// One way for a child to end. With a signal, only the first argument is passed on, as the probe's
// mode.
struct EndCase
{
    const char *name;
    std::vector<std::string> arguments;
    int signal; // sent once the child is ready; 0 for none
    std::uint16_t resultCode;
};

void PrintTo(const EndCase &end, std::ostream *out)
{
    *out << end.name;
}

// Adds the parameter to the plain fixture, whose own tests go on running without one.
class ChildSessionEndTest : public ChildSessionThreadedTest, public ::testing::WithParamInterface<EndCase>
{};

TEST_P(ChildSessionEndTest, TheEndArrivesWithTheSessionIdAndResultCode)
{
    const EndCase &end = GetParam();
    ChildSessionIds ids;
    // A child that exits by itself is not asked for a "ready" line; its end is awaited directly.
    if (end.signal == 0) {
        const SystemResult<ChildSessionIds> started = startProbe(end.arguments);
        ASSERT_EQ(started.error, 0);
        ids = started.value;
    } else {
        ids = startReadyProbe(end.arguments.front());
        // The signal goes to the process id, while the queue reports the session id, so both ids
        // from the start are used.
        ASSERT_EQ(kill(ids.processId, end.signal), 0);
    }
    const TerminationElement element = waitForEnd();
    EXPECT_EQ(element.sessionId, ids.sessionId);
    EXPECT_EQ(element.resultCode, end.resultCode);
}

// An end by signal becomes 128 plus the signal's number: 128 + 15 = 143 for SIGTERM and 128 + 9 =
// 137 for SIGKILL. 255 is the highest code a program can exit with.
INSTANTIATE_TEST_SUITE_P(Cases, ChildSessionEndTest,
                         ::testing::Values(EndCase{"Success", {"exit", "0"}, 0, 0},
                                           EndCase{"ExitCode3", {"exit", "3"}, 0, 3},
                                           EndCase{"ExitCode255", {"exit", "255"}, 0, 255},
                                           EndCase{"KilledBySigterm", {"wait"}, SIGTERM, 143},
                                           EndCase{"KilledBySigkill", {"wait"}, SIGKILL, 137}),
                         [](const ::testing::TestParamInfo<EndCase> &info) { return std::string(info.param.name); });

TEST_F(ChildSessionThreadedTest, TheChildRunsInASessionOfItsOwnWithOnlyItsStandardHandles)
{
    // A descriptor left open across exec by mistake must not reach the child either.
    const int leaky = open("/dev/null", O_RDONLY);
    ASSERT_GE(leaky, 0);
    // Set in this process and not passed explicitly, so the probe can know it only by inheriting
    // the environment.
    ASSERT_EQ(setenv("KOBRANT_PROBE", "inherited", 1), 0);
    const std::string directory = std::filesystem::current_path().string();

    ASSERT_EQ(startProbe({"report"}).error, 0);
    const std::string report = readLine(output.readEnd());
    // The child's error output goes into the same pipe as its standard output and arrives as the
    // second line.
    const std::string errorOutput = readLine(output.readEnd());
    waitForEnd();
    // Kept open until the child has ended, so that it was there to be inherited during the whole
    // run.
    close(leaky);

    EXPECT_EQ(report, "session=own group=own terminal=none input=null output=pipe descriptors=0,1,2 directory=" +
                          directory + " probe=inherited");
    EXPECT_EQ(errorOutput, "error output");
}

// The one descriptor handed over, close-on-exec as every descriptor of the program is, arrives
// as descriptor 3, and nothing else with it.
TEST_F(ChildSessionThreadedTest, TheInheritedDescriptorIsTheChildsThirdAndOnlyOtherOne)
{
    // The two flags are opposed on purpose: the descriptor marked close-on-exec has to arrive, and
    // the unmarked one must not.
    const int handed = open("/dev/null", O_RDONLY | O_CLOEXEC);
    const int leaky = open("/dev/null", O_RDONLY);
    ASSERT_GE(handed, 0);
    ASSERT_GE(leaky, 0);
    const SystemResult<ChildSessionIds> started = startChildSession({.programPath = KOBRANT_CHILD_PROBE,
                                                                     .arguments = {"report"},
                                                                     .outputDescriptor = output.writeEnd(),
                                                                     .title = "Kobrant - tar",
                                                                     .terminationQueue = queueName,
                                                                     .inheritedDescriptor = handed});
    ASSERT_EQ(started.error, 0);
    const std::string report = readLine(output.readEnd());
    readLine(output.readEnd());
    waitForEnd();
    close(handed);
    close(leaky);

    // The blanks around the list belong to the check: with the trailing one, a list that goes on
    // as "0,1,2,3,4" does not match.
    EXPECT_NE(report.find(" descriptors=0,1,2,3 "), std::string::npos) << report;
}

TEST_F(ChildSessionThreadedTest, StoppingAllSessionsEndsThemAlsoWhenTheyIgnoreSigterm)
{
    const ChildSessionIds patient = startReadyProbe("wait");
    const ChildSessionIds stubborn = startReadyProbe("ignore-term");
    EXPECT_NE(patient.sessionId, stubborn.sessionId);

    EXPECT_EQ(stopAllChildSessions().error, 0);
    const TerminationElement first = waitForEnd();
    const TerminationElement second = waitForEnd();

    // SIGTERM ends the first at once; the second lasts until SIGKILL after the grace period.
    EXPECT_EQ(first.sessionId, patient.sessionId);
    EXPECT_EQ(first.resultCode, 128 + SIGTERM);
    EXPECT_EQ(second.sessionId, stubborn.sessionId);
    EXPECT_EQ(second.resultCode, 128 + SIGKILL);
    // Nothing waits between the last end and this check, so a child must have been collected
    // before its end is reported.
    EXPECT_FALSE(hasChildProcesses());
}

TEST_F(ChildSessionThreadedTest, EndsStillArriveWhenTheWatcherCannotPoll)
{
    // The three sessions start before the limit is lowered, because starting one needs new
    // descriptors, which a limit of 1 would refuse.
    const ChildSessionIds first = startReadyProbe("wait");
    const ChildSessionIds second = startReadyProbe("ignore-term");
    const ChildSessionIds third = startReadyProbe("wait");
    // From now on the watcher's poll of its wake descriptor and its sessions fails for as long as
    // one session runs.
    const LoweredDescriptorLimit limit(1);

    // The sessions are ended one at a time, each end awaited before the next signal, so the
    // expected order is certain.
    ASSERT_EQ(kill(first.processId, SIGTERM), 0);
    EXPECT_EQ(waitForEnd().sessionId, first.sessionId);
    ASSERT_EQ(kill(third.processId, SIGTERM), 0);
    const TerminationElement thirdEnd = waitForEnd();
    EXPECT_EQ(thirdEnd.sessionId, third.sessionId);
    EXPECT_EQ(thirdEnd.resultCode, 128 + SIGTERM);
    // A stop still reaches the watcher, which kills what SIGTERM did not end.
    EXPECT_EQ(stopAllChildSessions().error, 0);
    const TerminationElement secondEnd = waitForEnd();
    EXPECT_EQ(secondEnd.sessionId, second.sessionId);
    EXPECT_EQ(secondEnd.resultCode, 128 + SIGKILL);
    EXPECT_FALSE(hasChildProcesses());
}

TEST_F(ChildSessionThreadedTest, StoppingWithoutSessionsFindsNone)
{
    // Holds only because the tests before it in the same process have waited for their sessions to
    // end.
    EXPECT_EQ(stopAllChildSessions().error, ESRCH);
}

TEST_F(ChildSessionThreadedTest, AMissingProgramFailsToStartAndLeavesNothingBehind)
{
    runFirstSession();
    const int descriptorsBefore = openDescriptorCount();
    const SystemResult<ChildSessionIds> started = startProbe({}, "/nonexistent/TAR.EXE");
    EXPECT_EQ(started.error, ENOENT);
    // The start itself gave the error. From here on, each check looks for something a
    // half-finished start could leave: a child process, a window list entry, a session to stop, an
    // open descriptor.
    EXPECT_FALSE(hasChildProcesses());
    EXPECT_EQ(queryWindowListEntry(started.value.processId), noSwitchEntry);
    EXPECT_EQ(stopAllChildSessions().error, ESRCH);
    EXPECT_EQ(openDescriptorCount(), descriptorsBefore);
}

TEST_F(ChildSessionThreadedTest, ARunLeavesNoDescriptorOpen)
{
    runFirstSession();
    const int descriptorsBefore = openDescriptorCount();

    ASSERT_EQ(startProbe({"exit", "0"}).error, 0);
    waitForEnd();
    // The count follows the end at once, so whatever was opened for the session must be closed
    // before its end is reported.
    EXPECT_EQ(openDescriptorCount(), descriptorsBefore);
}

TEST_F(ChildSessionThreadedTest, TheSessionHasAWindowListEntryWhileItRuns)
{
    const ChildSessionIds ids = startReadyProbe("wait");
    // The entry is found by the process id and carries the title handed over at the start.
    const SwitchHandle entry = queryWindowListEntry(ids.processId);
    EXPECT_NE(entry, noSwitchEntry);
    EXPECT_EQ(windowListTitle(entry), "Kobrant - tar");

    ASSERT_EQ(kill(ids.processId, SIGTERM), 0);
    waitForEnd();
    // The entry must already be gone when the end is read, as nothing waits in between.
    EXPECT_EQ(queryWindowListEntry(ids.processId), noSwitchEntry);
}

TEST_F(ChildSessionThreadedTest, ASessionWithoutQueueEndsUnreported)
{
    const SystemResult<ChildSessionIds> silent =
        startChildSession({KOBRANT_CHILD_PROBE, {"exit", "0"}, output.writeEnd(), "Kobrant - tar", ""});
    ASSERT_EQ(silent.error, 0);
    // Sessions end in order here, so the reported one comes after the silent one has been reaped.
    const SystemResult<ChildSessionIds> reported = startProbe({"exit", "4"});
    ASSERT_EQ(reported.error, 0);
    // Had the first session been reported, its element would be read here first and the ids would
    // differ.
    EXPECT_EQ(waitForEnd().sessionId, reported.value.sessionId);
}

} // namespace
