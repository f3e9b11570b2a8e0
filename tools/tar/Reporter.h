#pragma once

#include <string>
#include <string_view>

// The archiver's output: member lines and differences on standard output, messages on standard
// error, every line ending in CR LF, and the run's result code. Before a message goes to standard
// error, standard output's buffer is written, so that both keep their order in a pipe that carries
// both. With prompt set (extracting, comparing) every line goes out at once, so that the line of
// the member being worked on shows while it is; otherwise (listing) lines are written in large
// blocks.
class Reporter
{
public:
    explicit Reporter(bool prompt);

    // Standard output's buffer, for callers that build lines in place; call lineAdded afterwards.
    std::string &output() { return buffer; }
    void lineAdded();

    void line(std::string_view text);
    void memberLine(std::string_view memberName);                        // the name, escaped
    void difference(std::string_view memberName, std::string_view what); // "name: what"

    void message(std::string_view text);                                    // "TAR.EXE: text"
    void memberMessage(std::string_view memberName, std::string_view text); // "TAR.EXE: name: text"

    // Raises the result code to at least `code` (1: not done or different, 2: fatal).
    void fail(int code);
    int result() const { return resultCode; }

    // Writes what is buffered; false when standard output could not take it.
    bool flush();

private:
    bool prompt;
    std::string buffer;
    int resultCode = 0;
    bool writeFailed = false;
};
