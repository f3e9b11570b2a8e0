#pragma once

#include "tools/tar/Reporter.h"
#include "tools/tar/core/CommandLine.h"

// One run of the archiver: reads the names, opens the archive, extracts, compares or lists the
// selected members, reports the names that selected nothing. Returns the result code.
int runArchiver(const TarOptions &options, Reporter &reporter);
