#pragma once

#include <functional>

class IThread;

// Widgets belong to the user-interface thread. A control operation called from another thread
// runs there while the caller waits, as a sent window message would; called on the
// user-interface thread (or before the application exists) it runs at once. What the operation
// throws reaches the caller, on whichever thread it called.
// The user-interface thread must never wait for a thread that may still call this, but through
// stopServingUiCalls.
void runOnUiThread(const std::function<void()> &operation);

// True on the user-interface thread, and before the application exists.
bool isUiThread();

// Stops `thread` as IThread::stop() does. On the user-interface thread the wait goes on serving the
// operations that other threads hand to it, so that a thread that calls controls can be stopped
// from there; nothing else of the event loop runs meanwhile.
void stopServingUiCalls(IThread &thread);
