#pragma once

#include <cstddef>
#include <istream>
#include <string>
#include <string_view>
#include <vector>

// Splits a stream into lines of any length while holding at most one line and one chunk of input.
// A line ends at a line feed, which is not part of it; a carriage return right before the line feed
// belongs to the line end as well. The last line needs no line feed. A line longer than maxLineLength
// bytes is passed over as a whole, and only maxLineLength bytes of it are ever held. A failing read ends
// the input as its end does.
class LineReader
{
public:
    static constexpr std::size_t defaultChunkSize = 64 * 1024;

    LineReader(std::istream &input, std::size_t maxLineLength, std::size_t chunkSize = defaultChunkSize);

    // Whether the input not yet read begins with prefix, which must be no longer than the chunk size.
    bool startsWith(std::string_view prefix);

    enum class Read { line, overlong, end };

    // The next line, valid until the next call, or overlong for a line passed over; end at the end of
    // the input.
    Read readLine(std::string_view &line);

    // The next line that is not too long, valid until the next call; false at the end of the input.
    bool nextLine(std::string_view &line)
    {
        Read read;
        while ((read = readLine(line)) == Read::overlong) {}
        return read == Read::line;
    }

private:
    bool readMore();
    std::string_view unread() const;
    Read finishLine(std::string_view candidate, bool endedByLineFeed, std::string_view &line) const;

    std::istream &input;
    const std::size_t maxLineLength;
    std::vector<char> chunk;
    std::size_t chunkBegin = 0;
    std::size_t chunkEnd = 0;
    std::string pending; // the start of a line that runs past the chunk
    bool atEnd = false;
};
