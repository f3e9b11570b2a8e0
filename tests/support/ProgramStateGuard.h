#pragma once

#include "settings/Settings.h"

#include <string>

// The program-wide state a window test changes, given back when the guard goes. The build's
// resource library is loaded when the guard is made and again when it goes, whatever the test
// loaded meanwhile; the options start from their defaults, the catalogue and its file name empty
// and nothing marked; the options, the program's folder and the catalogue's file name get back what
// they had, and the catalogue and its marks are emptied again. Made first in a fixture, before any
// window that needs the library's templates.
class ProgramStateGuard
{
public:
    ProgramStateGuard();
    ~ProgramStateGuard();

    ProgramStateGuard(const ProgramStateGuard &) = delete;
    ProgramStateGuard &operator=(const ProgramStateGuard &) = delete;

private:
    const Settings savedSettings;
    const std::string savedProgramDirectory;
    const std::string savedCatalogueFileName;
};
