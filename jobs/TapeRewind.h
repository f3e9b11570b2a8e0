#pragma once

#include <string>

class OutputWindow;

// The tape step of a job: sets `rewound`, adds the line with string 414, runs "TAPE.EXE REWIND"
// (found in `programFolder`, then along PATH) as a child process and waits for it. A result
// other than 0 adds the line with string 415 and the result: -1 when the utility could not be
// started, 128 + N when signal N ended it. A `tape` other than empty is set as the utility's TAPE,
// so that it rewinds that device; an empty one leaves it the TAPE of this process.
void runTapeRewind(OutputWindow &window, bool &rewound, const std::string &programFolder, const std::string &tape = {});
