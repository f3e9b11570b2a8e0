#pragma once

// Whether this process has a child, running or ended and not yet reaped. Looks without reaping,
// so that a child another part of the program still waits for stays its to wait for.
bool hasChildProcesses();
