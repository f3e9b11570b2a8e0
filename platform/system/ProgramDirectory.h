#pragma once

#include <string>

// The directory of a program file: its path up to and including the last "/".
// A path without any "/" gives an empty text.
std::string directoryOfPath(const std::string &programPath);

// The running program's own directory, from /proc/self/exe, with its trailing "/".
// Empty when the system cannot say.
std::string queryProgramDirectory();

// Set once by start-up; where Kobrant.ini, Kobrant.dll and the companion programs are found.
extern std::string programDirectory;
