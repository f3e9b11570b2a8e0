/*
 * Runs a real writer program against captureOutput and checks that the list box ends up with
 * exactly what was written. The child session writes into the pipe, a reader thread moves the
 * lines from the pipe's read end into the window's list, and the child's end arrives in the
 * termination queue. The order matters: a test that wants all the output waits for the writer's
 * end before it stops the reader, because only then is everything the writer wrote in the pipe or
 * already taken from it.
 */
#include "jobs/OutputCapture.h"

#include "platform/system/ChildSession.h"
#include "platform/system/OutputPipe.h"
#include "platform/system/TerminationQueue.h"
#include "tests/jobs/TestJobWindow.h"

#include <gtest/gtest.h>

#include <sys/ioctl.h>
#include <unistd.h>

namespace {

const std::string queueName = "\\QUEUES\\KOBRANT.QUE";

class OutputCaptureThreadedTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SystemResult<TerminationQueue> created = TerminationQueue::create(queueName);
        ASSERT_EQ(created.error, 0);
        queue = std::move(created.value);
        ASSERT_EQ(output.create().error, 0);
    }

    void startWriter(const std::vector<std::string> &arguments)
    {
        const SystemResult<ChildSessionIds> started =
            startChildSession({KOBRANT_OUTPUT_WRITER, arguments, output.writeEnd(), "Kobrant - tar", queueName});
        ASSERT_EQ(started.error, 0);
    }

    void startReader()
    {
        ASSERT_EQ(
            reader.start([this](const IThread::StopSignal &stop) { captureOutput(window, output.readEnd(), stop); })
                .error,
            0);
    }

    void waitForWriter() { EXPECT_EQ(queue.read().error, 0); }

    // As the job does it: off the user-interface thread, which goes on serving the list box.
    void stopReader()
    {
        runOffUiThread([this] { reader.stop(); });
    }

    void expectNumberedLines(int count)
    {
        // Later reads by index rely on this count. The loop then stops at the first wrong line, so
        // that one lost line among a million gives one message and not a flood.
        ASSERT_EQ(window.outputList().count(), count);
        for (int line = 0; line < count; ++line) {
            if (window.outputList().itemText(line) != QString::number(line)) {
                ADD_FAILURE() << "line " << line << " is " << window.outputList().itemText(line).toStdString();
                return;
            }
        }
    }

    // Members are destroyed in reverse order, so the reader goes before the pipe and the window
    // that its thread function uses. Keep it last.
    TestJobWindow window;
    TerminationQueue queue;
    OutputPipe output;
    IThread reader;
};

TEST_F(OutputCaptureThreadedTest, AMillionLinesWrittenAtFullSpeedArriveCompleteAndInOrder)
{
    // The job keeps the write end open until the reader has stopped: the reader never sees the
    // end of the output and must empty the pipe when it is stopped.
    for (const bool keepWriteEnd : {true, false}) {
        SCOPED_TRACE(keepWriteEnd ? "write end kept" : "write end closed");
        // The list must be empty again, since the numbering checked below starts at 0 in both
        // rounds.
        window.outputList().removeAll();
        ASSERT_EQ(output.create().error, 0);
        startReader();
        startWriter({"lines", "1000000"});
        // This must follow the start, which hands the write end to the child. With this process's
        // copy closed, the child's end also ends the output for the reader.
        if (!keepWriteEnd)
            output.closeWriteEnd();
        runOffUiThread([this] {
            waitForWriter();
            reader.stop();
        });
        expectNumberedLines(1000000);
    }
}

TEST_F(OutputCaptureThreadedTest, HostileOutputLosesNoLine)
{
    startReader();
    startWriter({"hostile"});
    runOffUiThread([this] {
        waitForWriter();
        reader.stop();
    });

    // Repeats the byte loop of the writer's hostile mode: 1 to 255 without the carriage return.
    // Byte 10 is among them and has to stay inside the line.
    std::string binary;
    for (int byte = 1; byte < 256; ++byte) {
        if (byte != '\r')
            binary += static_cast<char>(byte);
    }
    // Only CR LF ends a line, so lone line feeds stay in the text. The zero byte is dropped, and
    // the unfinished last line appears although no line end ever comes.
    const QStringList expected{QStringLiteral("zerobyte"), QString::fromLocal8Bit(binary.data(), binary.size()),
                               QString(4 * 1024 * 1024, QLatin1Char('x')), QStringLiteral("one\ntwo\nthree"),
                               QStringLiteral("no line end")};
    EXPECT_EQ(window.lines(), expected);
}

TEST_F(OutputCaptureThreadedTest, StoppingTakesWhatThePipeHoldsAndThenLeavesItAlone)
{
    // 10,000 numbered lines fit into the pipe, so the writer ends before anybody reads.
    startWriter({"lines", "10000"});
    // The numbers 0 to 9999 take 38,890 bytes and their line ends 20,000, together 58,890, below
    // the 64 KiB that a Linux pipe holds by default. With more, the writer would block and this
    // wait would not return.
    waitForWriter();
    // The reader begins only once its stop has been requested: all it can do is empty the pipe.
    const SystemResult<void> launched = reader.start([this](const IThread::StopSignal &stop) {
        stop.waitForStop();
        captureOutput(window, output.readEnd(), stop);
    });
    ASSERT_EQ(launched.error, 0);
    stopReader();
    expectNumberedLines(10000);

    // The reader has ended, so these six bytes must stay in the pipe, where FIONREAD counts them.
    ASSERT_EQ(write(output.writeEnd(), "late\r\n", 6), 6);
    QCoreApplication::processEvents();
    int unread = 0;
    ASSERT_EQ(ioctl(output.readEnd(), FIONREAD, &unread), 0);
    EXPECT_EQ(unread, 6);
    EXPECT_EQ(window.outputList().count(), 10000);
}

TEST_F(OutputCaptureThreadedTest, AReaderWithoutOutputStopsWhenAsked)
{
    startReader();
    stopReader();
    EXPECT_EQ(window.outputList().count(), 0);
    EXPECT_FALSE(reader.isRunning());
}

TEST_F(OutputCaptureThreadedTest, ALastLineWithoutLineEndIsShownAtTheEndOfTheOutput)
{
    startReader();
    ASSERT_EQ(write(output.writeEnd(), "first\r\nlast", 11), 11);
    // No child was started, so this closes the last write end. Only that tells the reader that
    // "last" is complete.
    output.closeWriteEnd();
    pumpEventsUntil([this] { return window.outputList().count() == 2; });
    EXPECT_EQ(window.lines(), (QStringList{QStringLiteral("first"), QStringLiteral("last")}));
    // Stopping after the end of the output must not show the last line a second time.
    stopReader();
    EXPECT_EQ(window.outputList().count(), 2);
}

} // namespace
