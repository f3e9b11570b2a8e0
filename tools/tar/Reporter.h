#pragma once

#include <atomic>
#include <deque>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

// The archiver's output: member lines and differences on standard output, messages on standard
// error, every line ending in CR LF, and the run's result code. Before a message goes to standard
// error, standard output's buffer is written, so that both keep their order in a pipe that carries
// both. With prompt set (extracting, comparing) every line goes out at once, so that the line of
// the member being worked on shows while it is; otherwise (listing) lines are written in large
// blocks.
//
// A member may be finished on another thread (see holdOutput); the reporter may then be called from
// both, and keeps the order of everything it writes as that of a run on one thread.
class Reporter
{
public:
    explicit Reporter(bool prompt);

    // Standard output's buffer, for callers that build lines in place; call lineAdded afterwards.
    std::string &output() { return buffer; }
    void lineAdded();

    void memberLine(std::string_view memberName);                        // the name, escaped
    void difference(std::string_view memberName, std::string_view what); // "name: what"

    void message(std::string_view text);                                    // "TAR.EXE: text"
    void memberMessage(std::string_view memberName, std::string_view text); // "TAR.EXE: name: text"

    // A line of standard error that stands on its own, such as the report of how far the archive is
    // read: written at once, from any thread, whole between the other lines but not in order with
    // them, and without a bearing on the result code.
    void asideLine(std::string_view line);

    // Raises the result code to at least `code` (1: not done or different, 2: fatal).
    void fail(int code);
    int result();

    // Writes what is buffered; 0, or the errno value of the first write that standard output refused.
    int flush();

    // A member is being finished elsewhere: all later output, from the thread that calls this,
    // waits until releaseOutput tells that member's outcome.
    void holdOutput();
    // Tells the outcome of the oldest held member, `problem` (when not empty) as its message with
    // result code 1, and then writes what waited on it.
    void releaseOutput(std::string_view memberName, std::string_view problem);

private:
    struct Write
    {
        int fd;
        std::string text;
    };
    using Writes = std::vector<Write>;

    static std::string memberText(std::string_view memberName, std::string_view text);
    // With the mutex held: writes the text now, or after the held members when there are any.
    void put(int fd, std::string text);
    // With writeMutex held.
    void write(const Write &write);
    int flushLocked();

    bool prompt;
    std::string buffer;      // only the calling thread's, never the releasing one's
    std::mutex mutex;        // guards everything below but writeError
    std::deque<Writes> held; // held[i]: what was written after the i-th held member, waiting on it
    int resultCode = 0;
    // Taken before mutex is let go: the writes go out in the order in which they were decided,
    // while the next ones are being decided.
    std::mutex writeMutex;
    std::atomic<int> writeError{0}; // the errno value of the first write that standard output refused
};
