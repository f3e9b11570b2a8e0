#pragma once

#include "tests/support/TestFiles.h"

#include <sys/types.h>

#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

// Helpers for tests that run TAR.EXE beside GNU tar and python3 on archives made on the fly.
namespace tarharness {

struct RunResult
{
    int code = -1; // exit status; 128 + N after signal N
    std::string out;
    std::string err;
    // What the program read from files and pipes, all of it (rchar); empty when it could not be had.
    std::optional<unsigned long long> bytesRead;
};

struct RunOptions
{
    std::filesystem::path directory = ".";
    std::string input;                                            // file for standard input; /dev/null when empty
    std::vector<std::pair<std::string, std::string>> environment; // over the inherited one
    bool withoutProc = false; // run where /proc holds no descriptor links (see procCanBeHidden)
};

RunOptions inDirectory(const std::filesystem::path &directory);

RunResult run(const std::vector<std::string> &arguments, const RunOptions &options = {});

// True when a program can be run in a mount namespace whose /proc/self/fd is empty, which takes
// unnamed temporary files from TAR.EXE, so that it falls back to named ones: needs unshare and the
// right to mount.
bool procCanBeHidden();
// The arguments that run a command with an empty /proc/self/fd.
std::vector<std::string> withoutProc(const std::vector<std::string> &arguments);

// TAR.EXE from the build's program folder.
RunResult tarExe(const std::vector<std::string> &arguments, const RunOptions &options = {});
std::string tarExePath();

// Runs a python3 script with the arguments; the test fails when the script does.
void python(const std::string &script, const std::vector<std::string> &arguments = {},
            const std::filesystem::path &directory = ".");
// Runs a shell command line; the test fails when it does.
void shell(const std::string &command, const std::filesystem::path &directory = ".");

// A fresh directory, removed with everything in it at the end.
class ScratchDirectory
{
public:
    ScratchDirectory();
    ~ScratchDirectory();
    ScratchDirectory(const ScratchDirectory &) = delete;
    ScratchDirectory &operator=(const ScratchDirectory &) = delete;

    const std::filesystem::path &path() const { return root; }
    std::filesystem::path operator/(const std::string &name) const { return root / name; }
    // Makes a subdirectory and returns its path.
    std::filesystem::path make(const std::string &name) const;

private:
    std::filesystem::path root;
};

// What a tree holds, one line per entry below its top: type, mode, owner, modification time, size,
// contents or link target, and which earlier entry a hard link shares its file with. ignoreTimes
// names entries whose time does not count, such as directories that extraction made on the way.
using TreeSnapshot = std::map<std::string, std::string>;
TreeSnapshot snapshot(const std::filesystem::path &top, const std::set<std::string> &ignoreTimes = {});
// The two snapshots' differences, one line each; empty when equal.
std::string differences(const TreeSnapshot &expected, const TreeSnapshot &actual);

// Lines of text with their CR LF or LF ends removed.
std::vector<std::string> lines(const std::string &text);
// True when every line of the text ends in CR LF.
bool allLinesEndInCrLf(const std::string &text);

// Python source that every script may start with: helpers to add members to a tarfile.
extern const char *const pythonPrelude;

} // namespace tarharness
