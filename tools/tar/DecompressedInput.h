#pragma once

#include "tools/tar/ArchiveInput.h"

#include <memory>
#include <string>

// An archive's bytes after whatever compression libarchive finds on it (none included), read from
// another input through a libarchive reader of their own, which takes the whole stream for one
// entry of its "raw" format. So the tar headers can be looked at before libarchive's tar reader
// reads them. It cannot skip: decompression reads everything.
class DecompressedInput : public ArchiveInput
{
public:
    // Opens the reader; on failure returns null and sets error.
    static std::unique_ptr<DecompressedInput> open(ArchiveInput &source, std::string &error);

    ~DecompressedInput() override;
    DecompressedInput(const DecompressedInput &) = delete;
    DecompressedInput &operator=(const DecompressedInput &) = delete;

    la_ssize_t read(archive *archive, const void **buffer) override;
    la_int64_t skip(archive *, la_int64_t) override { return 0; }

    // Closes the reader: libarchive's result, and what it said when that is not ARCHIVE_OK. A
    // decompressing program tells its failure only here.
    int close(std::string &error);

private:
    explicit DecompressedInput(archive *reader) : reader(reader) {}
    la_ssize_t failed(archive *archive);

    archive *reader;
    bool started = false;
    bool finished = false;
};
