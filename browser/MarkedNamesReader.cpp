/*
 * Reads a saved list into memory whole, then resolves it against the catalogue line by line. next
 * gives entries only after open has succeeded, and it counts unknown names as it passes them, so
 * the count is complete only once next has returned false.
 */
#include "browser/MarkedNamesReader.h"

#include "catalogue/ListFileLines.h"
#include "platform/system/FileIo.h"

#include <cerrno>
#include <optional>
#include <string_view>

SystemResult<void> MarkedNamesReader::open(const std::string &path)
{
    // Clearing first lets the reader be used again, and leaves next with nothing to give when the
    // read fails.
    bytes.clear();
    at = 0;
    unknown = 0;
    // One byte beyond the largest tells a file that is too large from one that fits exactly.
    SystemResult<std::string> read = readRegularFile(path, largestFile + 1);
    if (!read.succeeded())
        return SystemResult<void>::failure(read.error);
    if (read.value.size() > largestFile)
        return SystemResult<void>::failure(EFBIG);
    bytes = std::move(read.value);
    return SystemResult<void>::success();
}

bool MarkedNamesReader::next(CatalogueEntry &entry)
{
    while (at < bytes.size()) {
        std::size_t end = bytes.find('\n', at);
        // The last line may lack its line feed; at then ends one past the size, which the loop
        // also takes as the end.
        if (end == std::string::npos)
            end = bytes.size();
        const std::string_view line(bytes.data() + at, end - at);
        at = end + 1;
        // A lone "\r" is an empty line of a file whose lines end in "\r\n".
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
