#pragma once

#include <string>
#include <string_view>

// Appends a member name as the catalogue and the messages show it: backslash, line feed, tab, form
// feed, backspace, carriage return and delete as two-character escapes, other control bytes and a
// leading blank as three octal digits, every other byte (non-UTF-8 bytes included) as it is.
// unquoteName decodes exactly these escapes.
void appendEscapedName(std::string &out, std::string_view name);

std::string escapedName(std::string_view name);

// As appendEscapedName, but every blank becomes \040 as well, so that the text stays one word of a
// catalogue line (owner and group names).
void appendEscapedWord(std::string &out, std::string_view word);
