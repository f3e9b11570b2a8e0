#pragma once

#include <optional>
#include <string>
#include <string_view>

// The lines of the list file, one name each, ended by CR LF. A name is written as the catalogue
// writes it except that only a backslash, line feed and carriage return are escapes (\\, \n, \r):
// the archiver decodes each line's escapes, so a name of any other bytes stays as it is and one
// holding a line end still takes one line.

// The line of a file: the path of its directory (empty at the top level, else ending in "/")
// followed by its name.
void appendFileLine(std::string &out, std::string_view directoryPath, std::string_view name);
// The line of a marked directory: its path without the "/" characters at its end.
void appendDirectoryLine(std::string &out, std::string_view directoryPath);

// Reading a list file back, as the archiver reads it.

// The name of one line, its line end (LF, or CR LF) already taken off: the trailing CR goes, and
// the escapes are decoded. A line whose escapes do not decode stands as it is, as the catalogue
// parser takes such a name.
std::string nameOfListLine(std::string line);
// The name as a listed name selects members: leading and trailing "/" removed, every other byte
// as it is.
std::string_view listedName(std::string_view name);

struct CatalogueEntry;
// The entry of the catalogue that a listed name selects as a whole: the file of that name, else
// the directory; nothing when the catalogue has neither.
std::optional<CatalogueEntry> entryOfListedName(std::string_view name);
