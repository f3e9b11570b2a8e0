#pragma once

#include <string>
#include <string_view>

// The path as a FAT file system can hold it: in each "/"-separated component the characters
// " * : < > ? \ | and control characters become "_" and trailing dots and blanks go; a component
// that nothing is left of becomes "_". "." components stay as they are.
std::string fatSafePath(std::string_view path);

// The key under which a FAT file system takes paths as the same: it compares names ignoring the case
// of ASCII letters, so "Budget.ods" and "budget.ods" meet there. Only for telling which paths meet;
// the path itself keeps its bytes.
std::string fatMeetingKey(std::string_view fatPath);
