#include "browser/ArchiveListing.h"

#include "platform/ChildProcess.h"
#include "platform/ProgramDirectory.h"
#include "platform/ProgramLookup.h"
#include "platform/system/UniqueFd.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <fstream>
#include <string_view>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

constexpr char archiverName[] = "TAR.EXE";
constexpr std::chrono::milliseconds progressInterval{200};

// The descriptor that becomes readable once the child has ended.
UniqueFd processDescriptor(pid_t processId)
{
    return UniqueFd(static_cast<int>(::syscall(SYS_pidfd_open, processId, 0)));
}

// The "pos:" line of a descriptor's /proc fdinfo.
std::optional<std::uint64_t> fdinfoPosition(const std::string &path)
{
    std::ifstream info(path);
    std::string word;
    std::uint64_t position = 0;
    while (info >> word)
        if (word == "pos:" && info >> position)
            return position;
    return std::nullopt;
}

} // namespace

std::optional<std::uint64_t> readOffsetOf(pid_t processId, dev_t device, ino_t inode)
{
    const std::string base = "/proc/" + std::to_string(processId);
    DIR *descriptors = ::opendir((base + "/fd").c_str());
    if (descriptors == nullptr)
        return std::nullopt;
    std::optional<std::uint64_t> offset;
    while (const dirent *entry = ::readdir(descriptors)) {
        const std::string_view number(entry->d_name);
        if (number == "." || number == "..")
            continue;
        struct stat status
        {};
        if (::stat((base + "/fd/" + entry->d_name).c_str(), &status) != 0 || status.st_dev != device ||
            status.st_ino != inode)
            continue;
        if (const std::optional<std::uint64_t> position = fdinfoPosition(base + "/fdinfo/" + entry->d_name))
            offset = std::max(offset.value_or(0), *position);
    }
    ::closedir(descriptors);
    return offset;
}

ArchiveListing::Result ArchiveListing::run(const IThread::StopSignal &stop, const Progress &progress)
{
    using Outcome = Result::Outcome;
    struct stat archive
    {};
    if (::stat(archivePath.c_str(), &archive) != 0)
        return {Outcome::cannotStart, errno};
    const std::optional<std::uint64_t> size =
        S_ISREG(archive.st_mode) ? std::optional<std::uint64_t>(archive.st_size) : std::nullopt;
    const SystemResult<std::string> program = findProgram(archiverName, programDirectory, std::getenv("PATH"));
    if (!program.succeeded())
        return {Outcome::cannotStart, program.error};

    std::string temporary = destination + ".XXXXXX";
    UniqueFd output(::mkostemp(temporary.data(), O_CLOEXEC));
    if (!output.valid())
        return {Outcome::cannotStart, errno};
    const auto discard = [&temporary] { ::unlink(temporary.c_str()); };
    const SystemResult<pid_t> started =
        spawnChildProcess(program.value, {"-t", "-R", "-f", archivePath}, {.outputDescriptor = output.get()});
    if (!started.succeeded()) {
        discard();
        return {Outcome::cannotStart, started.error};
    }
    const pid_t child = started.value;
    const UniqueFd ended = processDescriptor(child);
    const int endedError = ended.valid() ? 0 : errno;
    while (true) {
        const IThread::StopSignal::Wake wake =
            ended.valid() ? stop.waitUntilReadable(ended.get(), progressInterval) : IThread::StopSignal::Wake::stopped;
        if (wake == IThread::StopSignal::Wake::stopped) {
            ::kill(child, SIGKILL);
            waitForChildProcess(child);
            discard();
            return endedError == 0 ? Result{Outcome::stopped} : Result{Outcome::cannotStart, endedError};
        }
        if (wake == IThread::StopSignal::Wake::readable)
            break;
        progress(readOffsetOf(child, archive.st_dev, archive.st_ino).value_or(0), size);
    }
    const SystemResult<int> result = waitForChildProcess(child);
    if (!result.succeeded() || result.value != 0) {
        discard();
        return {Outcome::failed, result.error, result.value};
    }
    if (size)
        progress(*size, size);
    if (::fsync(output.get()) != 0 || ::rename(temporary.c_str(), destination.c_str()) != 0) {
        const int error = errno;
        discard();
        return {Outcome::cannotStart, error};
    }
    return {Outcome::made};
}
