/*
 * Runs the tape utility as a child process and reports on it in the output list. runTapeRewind()
 * sets the flag and adds its first line before rewindTape() waits for the child.
 */
#include "jobs/TapeRewind.h"

#include "jobs/OutputWindow.h"
#include "jobs/ProgressLine.h"
#include "platform/IListBox.h"
#include "platform/system/ChildProcess.h"
#include "platform/system/ProgramLookup.h"

#include <cstdlib>

namespace {

constexpr int rewindingString = 414;
constexpr int rewindFailedString = 415;
constexpr int notStarted = -1;

int rewindTape(const std::string &programFolder, const std::string &tape)
{
    const SystemResult<std::string> program = findProgram("TAPE.EXE", programFolder, std::getenv("PATH"));
    if (!program.succeeded())
        return notStarted;
    // An empty `tape` must pass no entry at all, since "TAPE=" would replace the inherited value
    // with an empty one.
    const SystemResult<int> result =
        runProgram(program.value, {"REWIND"},
                   tape.empty() ? std::vector<std::string>{} : std::vector<std::string>{"TAPE=" + tape});
    // Exit statuses are not negative, so -1 cannot be mistaken for one.
    return result.succeeded() ? result.value : notStarted;
}

} // namespace

void runTapeRewind(OutputWindow &window, bool &rewound, const std::string &programFolder, const std::string &tape)
{
    rewound = true;
    window.outputList().addAsLast(progressLine(rewindingString));
    const int result = rewindTape(programFolder, tape);
    if (result != 0)
        window.outputList().addAsLast(progressLine(rewindFailedString, result));
}
