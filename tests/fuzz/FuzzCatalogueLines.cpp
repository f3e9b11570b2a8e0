// The line reader against a plain split of the whole input, for every small chunk size and line limit:
// the first two bytes choose them, the rest is the text. readLine must report each line too long where
// it stands, nextLine must pass over it.
#include "catalogue/LineReader.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace {

using Lines = std::vector<std::optional<std::string>>; // an empty entry for a line too long

Lines referenceLines(const std::string &text, std::size_t maxLineLength)
{
    Lines lines;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t lineFeed = text.find('\n', start);
        std::string line = text.substr(start, lineFeed - start);
        if (lineFeed != std::string::npos && !line.empty() && line.back() == '\r')
            line.pop_back();
        lines.push_back(line.size() <= maxLineLength ? std::optional(line) : std::nullopt);
        if (lineFeed == std::string::npos)
            break;
        start = lineFeed + 1;
    }
    return lines;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size < 2)
        return 0;
    const std::size_t chunkSize = 1 + data[0] % 16;
    const std::size_t maxLineLength = data[1] % 32;
    const std::string text(reinterpret_cast<const char *>(data + 2), size - 2);

    const Lines expected = referenceLines(text, maxLineLength);
    std::string_view line;

    std::istringstream input(text);
    LineReader reader(input, maxLineLength, chunkSize);
    Lines lines;
    for (LineReader::Read read; (read = reader.readLine(line)) != LineReader::Read::end;) {
        lines.push_back(read == LineReader::Read::line ? std::optional<std::string>(line) : std::nullopt);
        if (lines.size() > text.size() + 1)
            std::abort();
    }
    if (lines != expected)
        std::abort();

    std::istringstream again(text);
    LineReader skipping(again, maxLineLength, chunkSize);
    Lines kept;
    while (skipping.nextLine(line)) {
        kept.emplace_back(line);
        if (kept.size() > text.size() + 1)
            std::abort();
    }
    std::erase(lines, std::nullopt);
    if (kept != lines)
        std::abort();
    return 0;
}
