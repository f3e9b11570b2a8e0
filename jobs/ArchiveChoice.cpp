/*
 * Compares archives as plain text, so another spelling of the default path is still named to the
 * archiver.
 */
#include "jobs/ArchiveChoice.h"

std::string tapeVariableArchive(const char *tapeVariable)
{
    return tapeVariable != nullptr && *tapeVariable != '\0' ? std::string(tapeVariable) : std::string("/dev/nst0");
}

std::string archiveToName(const std::string &archive, const char *tapeVariable)
{
    return archive == tapeVariableArchive(tapeVariable) ? std::string() : archive;
}
