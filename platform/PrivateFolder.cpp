/*
 * Makes a uniquely named temporary folder on construction and removes it with its contents on
 * destruction; a failure to make it is kept as an errno value.
 */
#include "platform/PrivateFolder.h"

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <vector>

namespace {

std::string temporaryDirectory()
{
    const char *fromEnvironment = std::getenv("TMPDIR");
    if (fromEnvironment != nullptr && fromEnvironment[0] == '/')
        return fromEnvironment;
    return "/tmp";
}

} // namespace

PrivateFolder::PrivateFolder(const std::string &prefix) : pattern(temporaryDirectory())
{
    if (pattern.back() != '/')
        pattern += '/';
    pattern += prefix + "-XXXXXX";
    // mkdtemp writes the name it chose over the X's, so it gets a writable copy, and `pattern`
    // stays as it was tried.
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    if (::mkdtemp(name.data()) != nullptr)
        path = name.data();
    else
        error = errno;
}

PrivateFolder::~PrivateFolder()
{
    if (path.empty())
        return;
    std::error_code ignored;
    std::filesystem::remove_all(path, ignored);
}
