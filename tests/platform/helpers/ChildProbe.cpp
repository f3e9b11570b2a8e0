// A child for the child-session tests. Modes:
//   exit N       ends with result N
//   wait         writes "ready" and waits for a signal
//   ignore-term  ignores SIGTERM, writes "ready" and waits
//   report       writes one line about its session, terminal, handles, directory and the
//                environment variable KOBRANT_PROBE, and "error output" on standard error

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Exits with 100 when the write fails, a result apart from the 99 for a wrong call.
void writeOut(int descriptor, const std::string &text)
{
    const std::string line = text + "\r\n";
    if (write(descriptor, line.data(), line.size()) < 0)
        std::exit(100);
}

// The line tells the parent that the child is set up. pause returns after a handled signal, so the
// loop keeps the child alive until a signal ends it.
[[noreturn]] void waitForSignals()
{
    writeOut(1, "ready");
    while (true)
        pause();
}

// Compares device and inode rather than names, so it does not matter how the descriptor was
// opened. A failed stat counts as a different file.
bool isSameFile(int descriptor, const char *path)
{
    struct stat opened;
    struct stat named;
    return fstat(descriptor, &opened) == 0 && stat(path, &named) == 0 && opened.st_dev == named.st_dev &&
           opened.st_ino == named.st_ino && opened.st_rdev == named.st_rdev;
}

std::string openDescriptors()
{
    std::string list;
    DIR *folder = opendir("/proc/self/fd");
    if (folder == nullptr)
        return "?";
    // Reading the folder needs a descriptor of its own, which would otherwise appear in the list
    // as if the child had inherited it.
    const int own = dirfd(folder);
    while (const dirent *entry = readdir(folder)) {
        if (entry->d_name[0] == '.' || std::atoi(entry->d_name) == own)
            continue;
        list += (list.empty() ? "" : ",") + std::string(entry->d_name);
    }
    closedir(folder);
    return list;
}

int report()
{
    // A process leads its session or group exactly when the id of that session or group is its own
    // process id.
    const bool ownSession = getsid(0) == getpid();
    const bool ownGroup = getpgrp() == getpid();
    // Opening /dev/tty fails for a process without a controlling terminal, which is how its
    // absence is found.
    const int terminal = open("/dev/tty", O_RDONLY | O_CLOEXEC);
    const char *probe = std::getenv("KOBRANT_PROBE");
    char directory[4096] = "?";
    if (getcwd(directory, sizeof directory) == nullptr)
        std::strcpy(directory, "?");
    struct stat out;
    struct stat err;
    // Both outputs being a FIFO with one inode means that they share a single pipe.
    const bool sharedOutput =
        fstat(1, &out) == 0 && fstat(2, &err) == 0 && S_ISFIFO(out.st_mode) && out.st_ino == err.st_ino;
    writeOut(1, std::string("session=") + (ownSession ? "own" : "shared") + " group=" + (ownGroup ? "own" : "shared") +
                    " terminal=" + (terminal < 0 ? "none" : "yes") +
                    " input=" + (isSameFile(0, "/dev/null") ? "null" : "other") +
                    " output=" + (sharedOutput ? "pipe" : "other") + " descriptors=" + openDescriptors() +
                    " directory=" + directory + " probe=" + (probe != nullptr ? probe : ""));
    writeOut(2, "error output");
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    const std::string mode = argc > 1 ? argv[1] : "";
    // The parent gets only the low 8 bits, so "exit 256" arrives as 0.
    if (mode == "exit" && argc > 2)
        return std::atoi(argv[2]);
    if (mode == "wait")
        waitForSignals();
    if (mode == "ignore-term") {
        // Must come before "ready", or a SIGTERM sent on seeing that line could still end the
        // child.
        std::signal(SIGTERM, SIG_IGN);
        waitForSignals();
    }
    if (mode == "report")
        return report();
    return 99;
}
