#pragma once

#include "catalogue/Catalogue.h"
#include "platform/system/SystemResult.h"

#include <cstddef>
#include <string>

// The entries of the catalogue that a saved list of marks names, one a line as a list file holds
// them, given one at a time in the order of the lines. A line that names nothing in the catalogue
// is passed over and counted; empty lines are passed over.
class MarkedNamesReader
{
public:
    // The largest list read: some twenty million names of the usual length.
    static constexpr std::size_t largestFile = std::size_t{1} << 30;

    // Reads the regular file `path` whole; fails with EINVAL for a file that is not a regular one,
    // and with EFBIG for one larger than largestFile.
    SystemResult<void> open(const std::string &path);

    // The next entry named by a line; false when no line is left.
    bool next(CatalogueEntry &entry);
    // The lines read so far that name nothing in the catalogue.
    std::size_t unknownNames() const { return unknown; }

private:
    std::string bytes;
    std::size_t at = 0;
    std::size_t unknown = 0;
};
