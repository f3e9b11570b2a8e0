#pragma once

#include <filesystem>
#include <string>
#include <string_view>

// The bytes of the file at `path`; empty when there is none.
std::string readFile(const std::filesystem::path &path);

// Writes `bytes` to the file at `path` in place of what it held, making the folders above it, and
// gives back its path as the tests pass it on.
std::string writeFile(const std::filesystem::path &path, std::string_view bytes);
