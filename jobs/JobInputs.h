#pragma once

#include "settings/Settings.h"

#include <string>

class DifferenceTable;
class JobProgress;

// Everything a job works with, taken when Start is pressed. The job reads neither the program's
// options nor its tables while it runs: what changes meanwhile is the next job's.
struct JobInputs
{
    // The options as they stood at Start: the archiver's switches, compare or extract, the rewind.
    Settings options;
    // The bytes of the directory field: the folder the archiver runs in, full or relative.
    std::string directory;
    // The bytes of the archive field: the tape device or the archive file the archiver reads, a
    // relative name inside the directory.
    std::string archive;
    // The catalogue the archiver seeks with (-D) when the options use it.
    std::string catalogueFile;
    // Where TAR.EXE and TAPE.EXE are looked for first, ending in "/", and below which a relative
    // directory lies; empty when the program's folder is not known.
    std::string programFolder;
    // Where a compare's differences go; the job clears it as it starts the archiver.
    DifferenceTable *differences = nullptr;
    // What counts the archiver's lines and gives the job's figures; never null.
    JobProgress *progress = nullptr;
};
