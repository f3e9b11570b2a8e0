/*
 * Keeps one process-wide highest offset, raised without a lock, and words the line that reports a
 * byte count.
 */
#include "tools/tar/core/ReadReport.h"

#include "catalogue/ArchiverWords.h"

#include <atomic>

namespace {

std::atomic<std::uint64_t> furthestRead{0};

} // namespace

std::string readReportLine(std::uint64_t bytes)
{
    return std::string(archiverWords::prefix) + std::string(archiverWords::archiveRead) + std::to_string(bytes);
}

void noteArchiveRead(std::uint64_t offset)
{
    std::uint64_t known = furthestRead.load(std::memory_order_relaxed);
    // A failed exchange reloads known, so the loop ends once another thread has noted as much.
    while (offset > known && !furthestRead.compare_exchange_weak(known, offset, std::memory_order_relaxed)) {}
}

std::uint64_t archiveReadSoFar()
{
    return furthestRead.load(std::memory_order_relaxed);
}
