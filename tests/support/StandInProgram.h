#pragma once

#include <filesystem>
#include <string>

// Writes a shell script at `path` that runs `body`, with `permissions` (runnable by default):
// a stand-in for a companion program in the tests.
void writeStandInProgram(const std::filesystem::path &path, const std::string &body,
                         std::filesystem::perms permissions = std::filesystem::perms::owner_all);
