#pragma once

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
