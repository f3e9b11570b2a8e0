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
#include <utility>

namespace {

constexpr char archiverName[] = "TAR.EXE";
constexpr std::chrono::milliseconds progressInterval{200};
// How much of the listing's end is read to find its last line: more than one line holds.
constexpr off_t tailLength = 64 * 1024;
constexpr std::size_t pipeSize = 1024 * 1024;
constexpr std::size_t readLength = 256 * 1024;
// The catalogue written so far goes to the disk in pieces of this size while the listing goes on,
// so that the sync before the rename waits for the last piece only, not for the whole file.
constexpr off_t writeBackLength = 8 * 1024 * 1024;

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

ArchiveListing::ArchiveListing(std::string archivePath, std::string destination, const IThread::StopSignal &stop,
                               Progress progress)
    : archivePath(std::move(archivePath)), destination(std::move(destination)), stop(stop),
      progress(std::move(progress)), buffer(readLength)
{}

ArchiveListing::~ArchiveListing()
{
    abandon();
}

ArchiveListing::Result ArchiveListing::start()
{
    using Outcome = Result::Outcome;
    struct stat archive
    {};
    if (::stat(archivePath.c_str(), &archive) != 0)
        return {Outcome::cannotStart, errno};
    archiveDevice = archive.st_dev;
    archiveInode = archive.st_ino;
    size = S_ISREG(archive.st_mode) ? std::optional<std::uint64_t>(archive.st_size) : std::nullopt;
    plainTar = size && [this] {
        const SystemResult<std::string> first = readRegularFile(archivePath, archiveSignatureLength);
        return first.succeeded() && isSeekable(archiveSignatureOf(first.value));
    }();
    const SystemResult<std::string> program = findProgram(archiverName, programDirectory, std::getenv("PATH"));
    if (!program.succeeded())
        return {Outcome::cannotStart, program.error};

    std::string name = destination + ".XXXXXX";
    UniqueFd made(::mkostemp(name.data(), O_CLOEXEC));
    if (!made.valid())
        return {Outcome::cannotStart, errno};
    file = std::move(made);
    temporary = std::move(name);
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) != 0)
        return {Outcome::cannotStart, errno};
    output = UniqueFd(ends[0]);
    const UniqueFd input(ends[1]);
    // A larger pipe lets the archiver write on while a batch of lines is filed; where the system
    // refuses, the pipe keeps its size.
    ::fcntl(input.get(), F_SETPIPE_SZ, static_cast<int>(pipeSize));
    const SystemResult<pid_t> started =
        spawnChildProcess(program.value, {"-t", "-R", "-f", archivePath}, {.outputDescriptor = input.get()});
    if (!started.succeeded())
        return {Outcome::cannotStart, started.error};
    child = started.value;
    ended = processDescriptor(child);
    if (!ended.valid())
        return {Outcome::cannotStart, errno};
    lastProgress = std::chrono::steady_clock::now();
    return {Outcome::made};
}

ArchiveListing::int_type ArchiveListing::underflow()
{
    while (output.valid() && failure == 0) {
        const IThread::StopSignal::Wake wake = stop.waitUntilReadable(output.get(), progressInterval);
        if (wake == IThread::StopSignal::Wake::stopped)
            break;
        reportProgress();
        if (wake == IThread::StopSignal::Wake::timedOut)
            continue;
        const ssize_t got = readSome(output.get(), buffer.data(), buffer.size());
        if (got < 0)
            failure = errno;
        if (got <= 0)
            break;
        if (!writeAll(file.get(), buffer.data(), static_cast<std::size_t>(got))) {
            failure = errno;
            break;
        }
        startWriteBack(got);
        setg(buffer.data(), buffer.data(), buffer.data() + got);
        return traits_type::to_int_type(buffer[0]);
    }
    return traits_type::eof();
}

void ArchiveListing::startWriteBack(ssize_t added)
{
    written += added;
    if (written - writtenBack < writeBackLength)
        return;
    // Only a start: the sync in finish() still waits for the data and reports what failed.
    ::sync_file_range(file.get(), writtenBack, written - writtenBack, SYNC_FILE_RANGE_WRITE);
    writtenBack = written;
}

void ArchiveListing::reportProgress()
{
    const auto now = std::chrono::steady_clock::now();
    if (now - lastProgress < progressInterval)
        return;
    lastProgress = now;
    const std::uint64_t read = readOffsetOf(child, archiveDevice, archiveInode).value_or(0);
    progress(plainTar ? std::max(read, listedOffset(file.get()).value_or(0)) : read, size);
}

ArchiveListing::Result ArchiveListing::finish()
{
    using Outcome = Result::Outcome;
    // What the reader has not taken is written on as it is.
    while (sgetc() != traits_type::eof())
        gbump(static_cast<int>(egptr() - gptr()));
    if (failure != 0) {
        const int error = failure;
        abandon();
        return {Outcome::cannotStart, error};
    }
    // The output has ended; the archiver may still take a moment to exit.
    while (true) {
        const IThread::StopSignal::Wake wake = stop.waitUntilReadable(ended.get(), progressInterval);
        if (wake == IThread::StopSignal::Wake::stopped) {
            abandon();
            return {Outcome::stopped};
        }
        if (wake == IThread::StopSignal::Wake::readable)
            break;
    }
    const SystemResult<int> result = waitForChildProcess(std::exchange(child, -1));
    if (!result.succeeded() || result.value != 0) {
        abandon();
        return {Outcome::failed, result.error, result.value};
    }
    if (size)
        progress(*size, size);
    if (::fsync(file.get()) != 0 || ::rename(temporary.c_str(), destination.c_str()) != 0) {
        const int error = errno;
        abandon();
        return {Outcome::cannotStart, error};
    }
    temporary.clear();
    return {Outcome::made};
}

void ArchiveListing::abandon()
{
    if (child > 0) {
        ::kill(child, SIGKILL);
        waitForChildProcess(std::exchange(child, -1));
    }
    if (!temporary.empty())
        ::unlink(std::exchange(temporary, std::string()).c_str());
}
