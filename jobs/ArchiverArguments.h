#pragma once

#include "jobs/ExistingFiles.h"

#include "settings/Settings.h"

#include <string>
#include <vector>

// The archiver's argument vector for one job, without the program's name and for no shell:
// the option pieces in their fixed order, "-D" joined with the catalogue path into one argument,
// and "-T" followed by the list path as the last two. Joined by blanks, the pieces give the
// archiver's one-line argument text; a path holding a blank still stays one argument. What this
// job does with files already there, when it keeps them, adds its switch before "-x". An archive
// to name (jobs/ArchiveChoice.h) comes as "-f" and its path, two arguments, before "-D".
std::vector<std::string> buildArchiverArguments(const Settings &settings, const std::string &catalogueFileName,
                                                const std::string &listFileName,
                                                ExistingFiles existingFiles = ExistingFiles::replace,
                                                const std::string &archiveToName = {});
