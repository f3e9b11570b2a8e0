#include "tests/support/StandInProgram.h"

#include <fstream>

void writeStandInProgram(const std::filesystem::path &path, const std::string &body, std::filesystem::perms permissions)
{
    std::ofstream(path) << "#!/bin/sh\n" << body << "\n";
    std::filesystem::permissions(path, permissions);
}
