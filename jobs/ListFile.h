#pragma once

#include <string>

class CatalogueBrowser;

// The list file of marked names: one fixed path in a private folder for the whole run,
// set by start-up, written for every job and removed after it.
extern std::string listFileName;

// Results of writeListFile.
enum ListFileResult { listFileWritten = 0, listFileNotCreated = 1, listFileWriteFailed = 2 };

// Writes the names marked in the browser's container into listFileName, one a line, each ended
// by CR LF: a marked directory as its path without the trailing "/", a marked file as its
// directory's path and its name; a partly marked directory is walked. Names holding a backslash,
// line feed or carriage return are escaped as the catalogue escapes them. A failed write deletes
// the file again.
int writeListFile(CatalogueBrowser &browser);
