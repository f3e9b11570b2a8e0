#pragma once

#include <cstdint>
#include <string>

// The line, without its line end, in which the archiver tells that it has read `bytes` bytes of the
// archive (catalogue/ArchiverWords.h, archiveRead).
std::string readReportLine(std::uint64_t bytes);

// Takes note that the archive has been read up to `offset`, from any thread; the furthest offset
// noted stands, so that a look back at an earlier header does not take the report back.
void noteArchiveRead(std::uint64_t offset);
// The furthest offset noted.
std::uint64_t archiveReadSoFar();
