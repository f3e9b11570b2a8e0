#pragma once

#include "catalogue/Catalogue.h"

#include <QString>

#include <cstdint>
#include <string>
#include <string_view>

// How the catalogue browser writes an entry's name, size and modification time.

// A name as the browser shows it, so that two names of different bytes never look the same: valid,
// printable UTF-8 as it is, letters of any script included; a backslash as "\\"; a control byte
// with the catalogue's escape for it ("\r", "\t", "\033", as appendEscapedName writes it); a byte
// that is no part of valid UTF-8 as "\xe9"; a character that is invisible, reorders the text or has
// no glyph (C1 controls, bidirectional and zero-width format characters, spaces other than the
// blank, private and unassigned code points) as "\u202e" ("\U0001xxxx" above the first plane);
// and a blank at either end, which would not show, as "\040". Only for display: names stay bytes.
QString displayedName(std::string_view name);

// A size as people read it: bytes up to 999, then KB, MB, GB and TB of 1,000 of the unit below,
// with one decimal ("0 B", "999 B", "1.0 KB", "1.2 GB"). Empty for unknownSize.
QString readableSize(std::uint64_t size);

// A count with thousands separators, "1,204".
QString withThousandsSeparators(std::uint64_t value);

// The kind of an entry that is no directory, in words: "symbolic link to ../x" and "hard link to
// etc/a" with the link's target when the catalogue gives one, "named pipe", "character device",
// "block device", "socket"; empty for a regular file. The target shows as displayedName writes it.
QString entryKindText(EntryKind kind, const std::string *linkTarget);

// The exact size with thousands separators, "1,234,567 bytes" ("1 byte"); "Size unknown".
QString exactSize(std::uint64_t size);

// "2024-01-01 12:00", the time as the catalogue line shows it; empty for unknownModified.
QString modifiedText(WallClockSeconds modified);

// The same to the second, "2024-01-01 12:00:00"; "Time unknown".
QString exactModifiedText(WallClockSeconds modified);
