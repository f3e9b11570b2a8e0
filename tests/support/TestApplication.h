#pragma once

#include <QApplication>

#include <functional>

// The one QApplication of a test binary, made on first use under the offscreen platform. The
// thread that makes it becomes the user-interface thread.
QApplication &ensureTestApplication();

// Loads Kobrant.dll from the build's program folder, in `language` ("de"; English when empty)
// whatever the locale of the machine; false when it is not there.
bool loadBuiltResourceLibrary(const QString &language = QString());

// Runs `check` on the next turn of the event loop that is current then (a modal message box's,
// say), and again every few milliseconds until it returns true.
void whenEventLoopRuns(const std::function<bool()> &check);

// Serves control calls of other threads until `done` holds.
void pumpEventsUntil(const std::function<bool()> &done);

// Runs `work` on a thread of its own, as the job's threads run, while the user-interface thread
// goes on serving control calls; returns when `work` has ended.
void runOffUiThread(const std::function<void()> &work);
