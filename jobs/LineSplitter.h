#pragma once

#include <functional>
#include <string>
#include <string_view>

// Cuts a child's output into lines, read by read. A carriage return ends a line, and the
// character after it is taken for the line feed of a CR LF pair and skipped, whatever it is and
// even when it comes with the next read. A line feed alone ends nothing. Zero bytes are dropped
// and the text around them kept. An empty line is a line; a line may be of any length.
class LineSplitter
{
public:
    // Receives each line without its line end; the text is valid during the call only.
    using LineSink = std::function<void(std::string_view line)>;

    // Hands every line that `bytes` completes to `addLine`; the rest waits for its line end.
    void split(std::string_view bytes, const LineSink &addLine);
    // Hands over the text that still waits for its line end, if there is any, as a line.
    void finish(const LineSink &addLine);

private:
    void appendWithoutZeroBytes(std::string_view text);

    std::string pendingLine;
    bool skipNext = false;
};
