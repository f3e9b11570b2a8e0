#pragma once

#include "platform/system/IThread.h"
#include "platform/system/UniqueFd.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <streambuf>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <vector>

// Makes a catalogue from an archive: runs the program folder's TAR.EXE -t -R -f ARCHIVE (an
// argument vector, no shell) with its output into a pipe, and is that output as a stream buffer,
// so that the catalogue can be read while the archiver lists. What is read is written on into a
// temporary file beside the destination, which finish() renames to the destination once the
// archiver has ended with result 0. A stop ends the archiver at once; a failure, a stop or a
// listing given up before finish() removes the temporary file, so that nothing half written is
// left. Runs on the thread that calls start(), which also reads the output and calls finish().
class ArchiveListing : public std::streambuf
{
public:
    // How far the archiver has come in the archive, and the archive's size (nothing for a device
    // or pipe). The archiver reads a compressed archive, a pipe or a tape with read(), so the
    // offset of its descriptor of the archive counts the bytes read, compressed ones as they are;
    // a plain tar in a file it reads by offset, passing over the data, so there the offset is
    // that of the last member its listing names so far.
    using Progress = std::function<void(std::uint64_t read, std::optional<std::uint64_t> size)>;

    struct Result
    {
        enum class Outcome {
            made,        // the catalogue is at `destination`
            stopped,     // the stop was asked for; nothing is left
            cannotStart, // the archiver, the pipe or the temporary file: `error` is the errno value
            failed,      // the archiver ended with `resultCode`
        };
        Outcome outcome = Outcome::made;
        int error = 0;
        int resultCode = 0;
    };

    // Reports progress about five times a second while the output is read, also while none comes.
    ArchiveListing(std::string archivePath, std::string destination, const IThread::StopSignal &stop,
                   Progress progress);
    ~ArchiveListing() override;
    ArchiveListing(const ArchiveListing &) = delete;
    ArchiveListing &operator=(const ArchiveListing &) = delete;

    // Starts the archiver: `made` when it runs and its output can be read.
    Result start();
    // Reads what the archiver still writes, waits for its end and puts the catalogue in place.
    Result finish();

protected:
    int_type underflow() override;

private:
    void reportProgress();
    // Has the system start writing the catalogue's bytes to the disk, `added` more of them
    // written, once a piece has gathered.
    void startWriteBack(ssize_t added);
    // Ends the archiver still running and removes the temporary file.
    void abandon();

    std::string archivePath;
    std::string destination;
    const IThread::StopSignal &stop;
    Progress progress;
    std::optional<std::uint64_t> size;
    dev_t archiveDevice = 0;
    ino_t archiveInode = 0;
    bool plainTar = false;
    std::string temporary;
    UniqueFd file;
    UniqueFd output;
    UniqueFd ended;
    pid_t child = -1;
    // The errno value of a failing read of the output or write of the file, which ends the output.
    int failure = 0;
    // The bytes written into the file, and those of them whose writing to the disk has started.
    off_t written = 0;
    off_t writtenBack = 0;
    std::chrono::steady_clock::time_point lastProgress;
    std::vector<char> buffer;
};

// The byte offset of the header that the last whole line of a block-numbered listing names
// ("blk N ..."), from `tail`, the listing's last bytes; nothing when they hold no such line.
std::optional<std::uint64_t> lastListedOffset(std::string_view tail);

// How far process `processId` has read the file `device`/`inode`: the largest offset among its
// descriptors of it, from /proc; nothing when it has none open.
std::optional<std::uint64_t> readOffsetOf(pid_t processId, dev_t device, ino_t inode);
