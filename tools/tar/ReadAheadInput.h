#pragma once

#include "tools/tar/ArchiveInput.h"

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

// Reads the archive ahead on a thread of its own into a ring of large chunks, so that a tape keeps
// streaming while members are written: a device one record per read, as RecordInput reads it, a
// regular file a chunk per read. It never skips: skipping would throw away what was read ahead.
class ReadAheadInput : public ArchiveInput
{
public:
    ReadAheadInput(int fd, std::size_t recordSize);
    ~ReadAheadInput() override;

    la_ssize_t read(archive *archive, const void **buffer) override;
    la_int64_t skip(archive *, la_int64_t) override { return 0; }

private:
    struct Chunk
    {
        std::vector<char> bytes;
        std::size_t filled = 0;
    };

    void readAhead();
    bool fill(Chunk &chunk);

    int fd;
    bool regularFile;
    std::size_t recordSize;
    std::vector<Chunk> chunks;
    std::uint64_t position = 0; // bytes read so far, by the reader thread alone

    std::mutex lock;
    std::condition_variable changed;
    std::deque<std::size_t> ready; // filled chunks in archive order
    std::deque<std::size_t> free;  // chunks the reader may fill
    std::ptrdiff_t handedOut = -1; // the chunk libarchive is reading, returned on the next read
    bool finished = false;         // the reader has reached the end or an error
    int readErrno = 0;
    bool stopping = false;

    std::thread reader;
};
