#pragma once

#include "catalogue/Catalogue.h"

#include <QString>

#include <cstdint>
#include <string>

// How the catalogue browser writes an entry's size and modification time.

// A size as people read it: bytes up to 999, then KB, MB, GB and TB of 1,000 of the unit below,
// with one decimal ("0 B", "999 B", "1.0 KB", "1.2 GB"). Empty for unknownSize.
QString readableSize(std::uint64_t size);

// A count with thousands separators, "1,204".
QString withThousandsSeparators(std::uint64_t value);

// The kind of an entry that is no directory, in words: "symbolic link to ../x" and "hard link to
// etc/a" with the link's target when the catalogue gives one, "named pipe", "character device",
// "block device", "socket"; empty for a regular file.
QString entryKindText(EntryKind kind, const std::string *linkTarget);

// The exact size with thousands separators, "1,234,567 bytes" ("1 byte"); "Size unknown".
QString exactSize(std::uint64_t size);

// "2024-01-01 12:00", the time as the catalogue line shows it; empty for unknownModified.
QString modifiedText(WallClockSeconds modified);

// The same to the second, "2024-01-01 12:00:00"; "Time unknown".
QString exactModifiedText(WallClockSeconds modified);
