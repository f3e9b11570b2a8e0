#pragma once

#include "platform/IHelpWindow.h"

#include <memory>

class IFrameWindow;

// Sets up help for the main window: opens the help library Kobrant.hlp in the current directory
// (the program's folder at start) and, when it is there and sound, makes the help window for help
// table 1000, associated with `mainWindow`, with the library added and string 403 as its title.
// Only a regular file is taken: a FIFO, a device or a folder of that name is not read.
// helpAvailable tells the outcome; without help nothing is reported and no window is made.
std::unique_ptr<IHelpWindow> setUpHelp(IFrameWindow &mainWindow);
