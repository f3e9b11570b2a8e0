#pragma once

#include <string>

class CatalogueBrowser;
struct ExpectedWork;

// The private folder of the list file of marked names, open for the whole run: set by start-up,
// -1 when there is none. The list file is one fixed name in it, written for every job through this
// descriptor and removed after it, so that no one who changes the folder's path meanwhile can read,
// redirect or replace it.
extern int listFolderDescriptor;
inline constexpr char listFileLeafName[] = "marked.lst";

// Results of writeListFile.
enum class ListFileResult { written, notCreated, writeFailed };

// Writes the names marked in the browser's container into the list file, one a line, each ended
// by CR LF: a marked directory as its path without the trailing "/", a marked file as its
// directory's path and its name; a partly marked directory is walked. Names holding a backslash,
// line feed or carriage return are escaped as the catalogue escapes them. A written file stays
// open for reading (listFileDescriptor) until deleteListFile; a failed write deletes it again.
// The same walk adds up in `work` what the names written stand for (jobs/ExpectedWork.h): a marked
// file itself, a marked directory everything below it in the catalogue, whether its records were
// made or not.
ListFileResult writeListFile(CatalogueBrowser &browser, ExpectedWork &work);

// The written list file open for reading (close-on-exec), for the archiver's session; -1 when none.
int listFileDescriptor();
// Where the archiver reads the list file: the descriptor its session inherits, which names the
// file that was written, whatever has become of the folder's path since.
std::string archiverListFilePath();
// Closes the list file and removes it from the folder; a missing file is no error.
void deleteListFile();
