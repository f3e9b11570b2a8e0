#pragma once

#include <string>

// Makes the program's own directory, with its trailing "/", the current directory and
// remembers it as programDirectory. Nothing is reported when that fails.
void enterProgramDirectory(const std::string &directory);

// What a termination signal does: closes the windows as a user would, modal ones first, so that
// their loops end, then the rest. The main window's close request decides, as ever, whether the
// program ends now or once its job has stopped.
void closeEveryWindow();
// Whether closeEveryWindow is closing the windows: the program is ending, and a close asks nothing.
bool programIsEnding();

// The rest of start-up, once the application object exists: loads Kobrant.dll from the current
// directory, makes the private folder of the list file, loads Kobrant.ini (or the defaults),
// reads what the last run remembered (kobrant.conf), opens the main window, loads `catalogue`
// into the browser and shows it when one is named, runs the message loop until the main window is
// closed, and writes what this run remembers. Returns the process's exit status: 0
// after the main window was closed, 1 when start-up could not open it.
int runKobrant(const std::string &catalogue = {});
