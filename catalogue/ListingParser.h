#pragma once

#include <string>

// Decodes the backslash escapes of a catalogue name in place, in one pass from left to right:
//   \\ \n \t \f \b \r \?   one backslash, line feed, tab, form feed, backspace, carriage return, delete
//   \ooo                   one to three octal digits (taken greedily), the byte of their value modulo 256
// What a decoded escape produces is never decoded again. Any other character after a backslash is kept
// together with the backslash, and a backslash at the very end stays as it is; both make the result false,
// the rest of the name is still decoded. The result is never longer than the input.
bool unquoteName(std::string &name);
