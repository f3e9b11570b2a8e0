#pragma once

#include "platform/system/SystemResult.h"

#include <string>

// Finds the program file `name`: first in `programFolder`, the program's own directory, then in
// each directory of `searchPath`, the value of PATH (null when it is unset). Never in the working
// directory, where restored files land: an empty or relative folder or PATH entry is skipped.
// Fails with EACCES when only files that cannot be run were found, with ENOENT when none was.
SystemResult<std::string> findProgram(const std::string &name, const std::string &programFolder,
                                      const char *searchPath);
