// The line reader against a plain split of the whole input, for every small chunk size and line limit:
// the first two bytes choose them, the rest is the text.
#include "catalogue/LineReader.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

namespace {

std::vector<std::string> referenceLines(const std::string &text, std::size_t maxLineLength)
{
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t lineFeed = text.find('\n', start);
        std::string line = text.substr(start, lineFeed - start);
        if (lineFeed != std::string::npos && !line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.size() <= maxLineLength)
            lines.push_back(line);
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

    std::istringstream input(text);
    LineReader reader(input, maxLineLength, chunkSize);
    std::vector<std::string> lines;
    std::string_view line;
    while (reader.nextLine(line)) {
        lines.emplace_back(line);
        if (lines.size() > text.size() + 1)
            std::abort();
    }
    if (lines != referenceLines(text, maxLineLength))
        std::abort();
    return 0;
}
