#pragma once

#include <string>

// The list file of marked names: one fixed path in a private folder for the whole run,
// set by start-up, written for every job and removed after it.
extern std::string listFileName;
