#include "platform/IHelpWindow.h"

std::atomic<int> helpAvailable{0};
