/*
 * Puts the shell's first line before the body, then sets the permissions that make it runnable.
 */
#include "tests/support/StandInProgram.h"

#include "tests/support/TestFiles.h"

void writeStandInProgram(const std::filesystem::path &path, const std::string &body, std::filesystem::perms permissions)
{
    writeFile(path, "#!/bin/sh\n" + body + "\n");
    std::filesystem::permissions(path, permissions);
}
