#include "jobs/LineSplitter.h"

namespace {

constexpr char carriageReturn = '\r';
constexpr char zeroByte = '\0';

} // namespace

void LineSplitter::split(std::string_view bytes, const LineSink &addLine)
{
    while (!bytes.empty()) {
        if (skipNext) {
            // A dropped zero byte is not there at all, so it cannot be the skipped character.
            if (bytes.front() != zeroByte)
                skipNext = false;
            bytes.remove_prefix(1);
            continue;
        }
        const std::size_t lineEnd = bytes.find(carriageReturn);
        const std::string_view text = bytes.substr(0, lineEnd);
        if (lineEnd == std::string_view::npos) {
            appendWithoutZeroBytes(text);
            return;
        }
        // Most lines lie whole and clean inside one read and need no copy.
        if (pendingLine.empty() && text.find(zeroByte) == std::string_view::npos) {
            addLine(text);
        } else {
            appendWithoutZeroBytes(text);
            addLine(pendingLine);
            pendingLine.clear();
        }
        skipNext = true;
        bytes.remove_prefix(lineEnd + 1);
    }
}

void LineSplitter::finish(const LineSink &addLine)
{
    if (!pendingLine.empty())
        addLine(pendingLine);
    pendingLine.clear();
    skipNext = false;
}

void LineSplitter::appendWithoutZeroBytes(std::string_view text)
{
    while (!text.empty()) {
        const std::size_t zero = text.find(zeroByte);
        pendingLine.append(text.substr(0, zero));
        if (zero == std::string_view::npos)
            return;
        text.remove_prefix(zero + 1);
    }
}
