#pragma once

#include <QString>

#include <cstdint>
#include <optional>
#include <string>

// The bytes that an ordinary user may still write on the file system of `directory`, or nothing
// when the system cannot tell.
std::optional<std::uint64_t> freeSpaceAt(const std::string &directory);

// The question before an extraction that needs more room than there is: "The marked files need
// 1.2 GB, but /srv/restore has only 300.0 MB free. Extract anyway?"
QString lowSpaceQuestion(std::uint64_t needed, const std::string &directory, std::uint64_t free);
