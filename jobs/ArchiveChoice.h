#pragma once

#include <string>

// The archive the archiver reads when it is given none: the environment variable TAPE, or
// /dev/nst0 while TAPE is unset or empty. Null stands for an unset variable.
std::string tapeVariableArchive(const char *tapeVariable);

// The archive a job names to the archiver with -f, and to the tape utility in its TAPE: `archive`
// when it differs from tapeVariableArchive(tapeVariable), or an empty text when the archiver and
// the tape utility find it by themselves, so that their command lines and environments stay as
// they are without a chosen archive.
std::string archiveToName(const std::string &archive, const char *tapeVariable);
