#pragma once

// The temporary file that extraction is writing at the moment. A termination signal (TERM, INT, HUP,
// QUIT, PIPE) removes it before the process ends by that signal, so that a stopped run leaves neither
// a half-written file in place nor a stray temporary one beside it.
namespace PendingTemp {

void installSignalHandlers();

// Records the temporary file `name` in the directory `directoryFd`; name must fit NAME_MAX.
void set(int directoryFd, const char *name);
void clear();

} // namespace PendingTemp
