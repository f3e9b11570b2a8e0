#pragma once

// readFile, for the files the stand-ins leave, comes with them.
#include "tests/support/TestFiles.h"

#include <QString>

#include <filesystem>
#include <string>
#include <utility>

// A job's companion programs as the tests put them: below `root`, the program folder "program"
// holds a TAR.EXE and a TAPE.EXE that are shell scripts, and the files they leave there show what
// they did.
class JobStandIns
{
public:
    explicit JobStandIns(std::filesystem::path root) : root(std::move(root)) {}

    // TAR.EXE, running `script` with `permissions`.
    void placeArchiver(const std::string &script,
                       std::filesystem::perms permissions = std::filesystem::perms::owner_all) const;
    // TAPE.EXE, running `more` if given and then counting its run (rewindCount).
    void placeTapeUtility(const std::string &more = "") const;
    // An archiver's script that shows that it ran (archiverRan) and then runs `more`.
    std::string markRun(const std::string &more) const;
    bool archiverRan() const;
    int rewindCount() const;

private:
    std::filesystem::path root;
};

// Stand-in archivers that print "working" and wait to be stopped: one ends with 0 on the stop,
// one dies of it. The shell's own word about its killed sleep goes nowhere.
inline constexpr char waitsAndEndsWell[] =
    "trap 'exit 0' TERM\nexec 2>/dev/null\nprintf 'working\\r\\n'\nwhile :; do sleep 0.05; done";
inline constexpr char waitsAndDies[] = "exec 2>/dev/null\nprintf 'working\\r\\n'\nwhile :; do sleep 0.05; done";

// A line the job adds to the output: "Kobrant: ", string `stringId` and, if given, `number`.
QString kobrantLine(int stringId);
QString kobrantLine(int stringId, int number);
