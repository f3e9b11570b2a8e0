#pragma once

#include <atomic>

// 1 when the help library Kobrant.hlp could be opened at start; the Help buttons are disabled
// while it is 0.
extern std::atomic<int> helpAvailable;
