#pragma once

#include "platform/system/IThread.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

// Makes a catalogue from an archive: runs the program folder's TAR.EXE -t -R -f ARCHIVE (an
// argument vector, no shell) with its output into a temporary file beside the destination, and
// renames that to the destination once the archiver has ended with result 0. A stop ends the
// archiver at once; a failure or a stop removes the temporary file, so that nothing half written
// is left. Runs on the thread that calls run(), which it holds until the archiver has ended.
class ArchiveListing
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
            cannotStart, // the archiver or the temporary file: `error` is the errno value
            failed,      // the archiver ended with `resultCode`
        };
        Outcome outcome = Outcome::made;
        int error = 0;
        int resultCode = 0;
    };

    ArchiveListing(std::string archivePath, std::string destination)
        : archivePath(std::move(archivePath)), destination(std::move(destination))
    {}

    // Reports progress about five times a second while the archiver runs.
    Result run(const IThread::StopSignal &stop, const Progress &progress);

private:
    std::string archivePath;
    std::string destination;
};

// The byte offset of the header that the last whole line of a block-numbered listing names
// ("blk N ..."), from `tail`, the listing's last bytes; nothing when they hold no such line.
std::optional<std::uint64_t> lastListedOffset(std::string_view tail);

// How far process `processId` has read the file `device`/`inode`: the largest offset among its
// descriptors of it, from /proc; nothing when it has none open.
std::optional<std::uint64_t> readOffsetOf(pid_t processId, dev_t device, ino_t inode);
