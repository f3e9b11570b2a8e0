#pragma once

#include <string>
#include <string_view>

// The backslash escapes with which catalogue lines, list files and messages write names, so that a name
// of any bytes stays on one line and its leading blank survives the split into words:
//   \\ \n \t \f \b \r \?   backslash, line feed, tab, form feed, backspace, carriage return, delete
//   \ooo                   octal digits: the byte of their value

// Appends the name with backslash, line feed, tab, form feed, backspace, carriage return and delete as
// two-character escapes, other control bytes and a leading blank as three octal digits, every other byte
// (non-UTF-8 bytes included) as it is. unquoteName gives back the name.
void appendEscapedName(std::string &out, std::string_view name);

std::string escapedName(std::string_view name);

// As appendEscapedName, but every blank becomes \040 as well, so that the text stays one word of a
// catalogue line (owner and group names).
void appendEscapedWord(std::string &out, std::string_view word);

// Whose escapes a text holds: the archiver's above, or those of C that GNU tar and bsdtar write in their
// listings: \\ \a \b \f \n \r \t \v and \ooo (no \?: neither writes it).
enum class NameEscapes { archiver, c };

// Decodes the escapes of a name in place, in one pass from left to right; an octal escape takes one to
// three digits, greedily, and gives the byte of their value modulo 256. What a decoded escape produces is
// never decoded again. Any other character after a backslash is kept together with the backslash, and a
// backslash at the very end stays as it is; both make the result false, the rest of the name is still
// decoded. The result is never longer than the input.
bool unquoteName(std::string &name, NameEscapes escapes = NameEscapes::archiver);
