#pragma once

#include <QString>

#include <functional>

// The one QApplication of a test binary, made on first use under the offscreen platform.
void ensureTestApplication();

// Loads Kobrant.dll from the build's program folder; false when it is not there.
bool loadBuiltResourceLibrary();

// Runs `check` on the next turn of the event loop that is current then (a modal message box's,
// say), and again every few milliseconds until it returns true.
void whenEventLoopRuns(const std::function<bool()> &check);
