/*
 * Cuts a stream into lines through one fixed chunk, whose unread bytes lie from chunkBegin to
 * chunkEnd. readLine gives a view into the chunk when the line lies whole in it, and otherwise
 * gathers the line in pending across refills. startsWith may refill too, which moves the bytes
 * under a view handed out earlier.
 */
#include "catalogue/LineReader.h"

#include <cstring>

LineReader::LineReader(std::istream &input, std::size_t maxLineLength, std::size_t chunkSize)
    : input(input), maxLineLength(maxLineLength), chunk(chunkSize)
{}

std::string_view LineReader::unread() const
{
    return {chunk.data() + chunkBegin, chunkEnd - chunkBegin};
}

// Moves the unread bytes to the front of the chunk and fills the rest from the input.
bool LineReader::readMore()
{
    if (atEnd)
        return false;
    std::memmove(chunk.data(), chunk.data() + chunkBegin, chunkEnd - chunkBegin);
    chunkEnd -= chunkBegin;
    chunkBegin = 0;
    input.read(chunk.data() + chunkEnd, static_cast<std::streamsize>(chunk.size() - chunkEnd));
    const auto received = static_cast<std::size_t>(input.gcount());
    chunkEnd += received;
    // A short read fails the stream although bytes arrived. They still count as received, and the
    // next call reports the end.
    if (received == 0 || !input)
        atEnd = true;
    return received != 0;
}

bool LineReader::startsWith(std::string_view prefix)
{
    // A prefix longer than the chunk would have readMore ask for zero bytes and take that for the
    // end of the input.
    while (unread().size() < prefix.size() && readMore()) {}
    return unread().starts_with(prefix);
}

LineReader::Read LineReader::finishLine(std::string_view candidate, bool endedByLineFeed, std::string_view &line) const
{
    // Without a line feed, a final carriage return belongs to the line.
    if (endedByLineFeed && candidate.ends_with('\r'))
        candidate.remove_suffix(1);
    if (candidate.size() > maxLineLength)
        return Read::overlong;
    line = candidate;
    return Read::line;
}

LineReader::Read LineReader::readLine(std::string_view &line)
{
    // One byte more than the longest line may be held: it can be the carriage return of the line end.
    const std::size_t holdLimit = maxLineLength + 1;
    pending.clear();
    bool started = false;
    bool overlong = false;
    for (;;) {
        if (chunkBegin == chunkEnd && !readMore()) {
            if (!started)
                return Read::end;
            return overlong ? Read::overlong : finishLine(pending, false, line);
        }
        started = true;
        const std::string_view rest = unread();
        const std::size_t lineFeed = rest.find('\n');
        const std::string_view piece = rest.substr(0, lineFeed);
        chunkBegin += piece.size();
        // With a maxLineLength of 10, 11 bytes may still be a line and its carriage return, but 12
        // may not. The loop then runs on only to find the line feed.
        if (!overlong && pending.size() + piece.size() > holdLimit) {
            overlong = true;
            pending.clear();
        }
        if (lineFeed == std::string_view::npos) {
            if (!overlong)
                pending.append(piece);
            continue;
        }
        ++chunkBegin;
        if (overlong)
            return Read::overlong;
        if (pending.empty())
            return finishLine(piece, true, line);
        pending.append(piece);
        return finishLine(pending, true, line);
    }
}
