#include "browser/MarkedNamesReader.h"

#include "catalogue/ListFileLines.h"
#include "platform/system/FileIo.h"

#include <cerrno>
#include <optional>
#include <string_view>

int MarkedNamesReader::open(const std::string &path)
{
    bytes.clear();
    at = 0;
    unknown = 0;
    // One byte beyond the largest tells a file that is too large from one that fits exactly.
    if (const int failure = readRegularFile(path, largestFile + 1, bytes); failure != 0)
        return failure;
    if (bytes.size() > largestFile) {
        bytes.clear();
        return EFBIG;
    }
    return 0;
}

bool MarkedNamesReader::next(CatalogueEntry &entry)
{
    while (at < bytes.size()) {
        std::size_t end = bytes.find('\n', at);
        if (end == std::string::npos)
            end = bytes.size();
        const std::string_view line(bytes.data() + at, end - at);
        at = end + 1;
        if (line.empty() || line == "\r")
            continue;
        if (const std::optional<CatalogueEntry> found = entryOfListedName(nameOfListLine(std::string(line)))) {
            entry = *found;
            return true;
        }
        ++unknown;
    }
    return false;
}
