#pragma once

#include "browser/MarkedSummary.h"
#include "jobs/FreeSpace.h"

#include <cstdint>
#include <string>

class ICnrCtl;

// What the preparation of an extraction asks of the marks: what they take in (the files the
// question before a restore into the running system counts), what they take of the file system
// restored into, and how many of their files are in the folder restored into already.
struct ExtractionMarks
{
    MarkedSummary summary;
    SpaceNeed space;
    std::uint64_t existingFiles = 0;

    bool operator==(const ExtractionMarks &) const = default;
};

// Works out the ExtractionMarks of `container`'s records for an extraction into `folder` (a full
// path) on a file system of `blockSize`, in one walk of the marks (browser/MarkWalk.h): a marked
// file counts itself, a marked directory itself and everything below it in the catalogue, whether
// its records were made or not. The summary is summarizeMarks', the space need SpaceNeed's and the
// files there already ExistingFileCounter's. Reads the catalogue: call it where no load is
// rewriting it.
ExtractionMarks tallyExtractionMarks(const ICnrCtl &container, const std::string &folder, std::uint64_t blockSize);
