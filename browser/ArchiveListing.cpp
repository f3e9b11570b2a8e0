#include "browser/ArchiveListing.h"

#include "catalogue/ArchiveSignature.h"
#include "catalogue/ListingLine.h"
#include "platform/system/ChildProcess.h"
#include "platform/system/FileIo.h"
#include "platform/system/ProgramDirectory.h"
#include "platform/system/ProgramLookup.h"
#include "platform/system/UniqueFd.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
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
// How much of the listing's end is read to find its last line: more than one line holds.
constexpr off_t tailLength = 64 * 1024;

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

// The offset that the listing written so far into `output` has reached.
std::optional<std::uint64_t> listedOffset(int output)
{
    struct stat status
    {};
    if (::fstat(output, &status) != 0 || status.st_size == 0)
        return std::nullopt;
    const std::size_t length = static_cast<std::size_t>(std::min<off_t>(status.st_size, tailLength));
    std::string tail(length, '\0');
    const ssize_t got = readSomeAt(output, tail.data(), length, status.st_size - static_cast<off_t>(length));
    if (got <= 0)
        return std::nullopt;
    tail.resize(static_cast<std::size_t>(got));
    return lastListedOffset(tail);
}

} // namespace

std::optional<std::uint64_t> lastListedOffset(std::string_view tail)
{
    // A line is whole once a line feed ends it. Without a line feed before it, the last whole line
    // is taken from the tail's start: a tail cut inside a line does not begin with "blk ".
    const std::size_t end = tail.rfind('\n');
    if (end == std::string_view::npos || end == 0)
        return std::nullopt;
    const std::size_t before = tail.rfind('\n', end - 1);
    const std::size_t start = before == std::string_view::npos ? 0 : before + 1;
    std::string_view line = tail.substr(start, end - start);
    if (!line.starts_with(blockNumberedPrefix))
        return std::nullopt;
    line.remove_prefix(blockNumberedPrefix.size());
    std::uint64_t block = 0;
    const auto [next, error] = std::from_chars(line.data(), line.data() + line.size(), block);
    if (error != std::errc{} || next == line.data() || block > (std::uint64_t{1} << 54))
        return std::nullopt;
    return block * 512;
}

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
    const bool plainTar = size && [this] {
        const SystemResult<std::string> first = readRegularFile(archivePath, archiveSignatureLength);
        return first.succeeded() && isSeekable(archiveSignatureOf(first.value));
    }();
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
        const std::uint64_t read = readOffsetOf(child, archive.st_dev, archive.st_ino).value_or(0);
        progress(plainTar ? std::max(read, listedOffset(output.get()).value_or(0)) : read, size);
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
