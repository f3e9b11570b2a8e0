/*
 * Finds the running program's folder by reading the link to its executable and cutting the path
 * after the last slash: "/opt/app/run" gives "/opt/app/", and "/run" gives "/".
 */
#include "platform/system/ProgramDirectory.h"

#include <filesystem>
#include <system_error>

std::string programDirectory;

std::string directoryOfPath(const std::string &programPath)
{
    const std::string::size_type lastSlash = programPath.rfind('/');
    if (lastSlash == std::string::npos)
        return {};
    return programPath.substr(0, lastSlash + 1);
}

std::string queryProgramDirectory()
{
    std::error_code error;
    const std::filesystem::path executable = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error)
        return {};
    return directoryOfPath(executable.string());
}
