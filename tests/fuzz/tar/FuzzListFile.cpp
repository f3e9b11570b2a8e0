// The list-file reader on any bytes: every listed name must select itself and what lies below it,
// the names never matched must be listed names, and the name escapes must come back undamaged.
#include "catalogue/ListFileLines.h"
#include "catalogue/NameEscape.h"
#include "tools/tar/core/NameList.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const std::string input(reinterpret_cast<const char *>(data), size);

    NameList names;
    std::istringstream in(input);
    names.read(in);
    const std::size_t listed = names.unmatchedNames().size();

    std::istringstream again(input);
    std::string line;
    while (std::getline(again, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        std::string decoded = line;
        if (!unquoteName(decoded))
            decoded = line;
        if (listedName(decoded).empty())
            continue;
        if (!names.selects(decoded) || !names.selects(decoded + "/below"))
            std::abort();
        names.select(decoded);
    }
    if (!names.unmatchedNames().empty() || (listed == 0 && !names.empty()))
        std::abort();

    std::string roundTrip = escapedName(input);
    if (!unquoteName(roundTrip) || roundTrip != input)
        std::abort();
    return 0;
}
