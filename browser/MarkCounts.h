#pragma once

#include <atomic>
#include <cstdint>

// How many directory records carry any mark (marked or partly marked), and how many file
// records are marked. Kept by the records' setMarkState, set to 0 when a load deletes every
// record, read by the main window when the browser closes.
extern std::atomic<std::int32_t> markedDirectoryCount;
extern std::atomic<std::int32_t> markedFileCount;
