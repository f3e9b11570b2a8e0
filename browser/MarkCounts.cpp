/*
 * Holds the two shared mark counters, both starting at zero.
 */
#include "browser/MarkCounts.h"

std::atomic<std::int32_t> markedDirectoryCount{0};
std::atomic<std::int32_t> markedFileCount{0};
