/*
 * Looks for a program folder by folder and gives the first regular file that can be run.
 * absoluteFolders sets the search order, and findProgram tests the name in each folder; a file
 * that cannot be run only changes the error kept for the end.
 */
#include "platform/system/ProgramLookup.h"

#include <cerrno>
#include <fcntl.h>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

std::vector<std::string_view> absoluteFolders(const std::string &programFolder, const char *searchPath)
{
    // The views point into `programFolder` and `searchPath`, so both must outlive the list.
    std::vector<std::string_view> folders{programFolder};
    if (searchPath != nullptr) {
        std::string_view rest(searchPath);
        while (true) {
            const std::string_view::size_type colon = rest.find(':');
            // Without a colon the count is npos, which takes the whole rest. "/bin::lib" gives
            // "/bin", "" and "lib", and only "/bin" survives the filter below.
            folders.push_back(rest.substr(0, colon));
            if (colon == std::string_view::npos)
                break;
            rest.remove_prefix(colon + 1);
        }
    }
    std::erase_if(folders, [](std::string_view folder) { return !folder.starts_with('/'); });
    return folders;
}

std::string joinPath(std::string_view folder, const std::string &name)
{
    std::string path(folder);
    if (!path.ends_with('/'))
        path += '/';
    return path + name;
}

} // namespace

SystemResult<std::string> findProgram(const std::string &name, const std::string &programFolder, const char *searchPath)
{
    int error = ENOENT;
    for (const std::string_view folder : absoluteFolders(programFolder, searchPath)) {
        std::string candidate = joinPath(folder, name);
        struct stat status;
        if (stat(candidate.c_str(), &status) != 0 || !S_ISREG(status.st_mode))
            continue;
        if (faccessat(AT_FDCWD, candidate.c_str(), X_OK, AT_EACCESS) == 0)
            return SystemResult<std::string>::success(std::move(candidate));
        error = EACCES;
    }
    return SystemResult<std::string>::failure(error);
}
