#pragma once

#include "tools/tar/ArchiveInput.h"
#include "tools/tar/DecompressedInput.h"
#include "tools/tar/FixedHeaderInput.h"

#include <archive.h>
#include <archive_entry.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// One libarchive reader over an ArchiveInput. A tar stream reaches it through FixedHeaderInput, so
// that the headers which GNU tar reads otherwise than libarchive are read as GNU tar reads them;
// a compressed one is decompressed before that, by a reader of its own.
class ArchiveReader
{
public:
    enum class Formats {
        any,      // every format and compression that libarchive knows
        plainTar, // an uncompressed tar stream: a seek into the middle of one, or a file that plainTarFile found
    };

    // Opens the reader; on failure returns null and sets error.
    static std::unique_ptr<ArchiveReader> open(ArchiveInput &input, Formats formats, std::string &error);

    ~ArchiveReader();
    ArchiveReader(const ArchiveReader &) = delete;
    ArchiveReader &operator=(const ArchiveReader &) = delete;

    archive *handle() const { return reader; }
    std::string errorText() const;

    // The next member's header: libarchive's result, in which a warning that only says that a name
    // is not UTF-8 counts as success, since names are taken byte for byte.
    int nextHeader(archive_entry *&entry);
    // What GNU tar says of the headers of the member that nextHeader read last, in its words.
    const std::vector<std::string> &headerNotices() const { return notices; }
    // Byte offsets in the input (after decompression) of that member's first header and of its data.
    std::int64_t headerOffset() const;
    std::int64_t dataOffset() const;

    // Closes the reader: libarchive's result; a decompressing program tells its failure only here.
    int close();

private:
    explicit ArchiveReader(archive *reader) : reader(reader) {}

    std::unique_ptr<DecompressedInput> decompressed;
    std::unique_ptr<FixedHeaderInput> fixed;
    archive *reader;
    std::vector<std::string> notices;
    std::string closeError; // what decompression said on closing
};

// True when the descriptor is a regular file that holds an uncompressed tar archive from its start, as
// libarchive's detection of every format and compression tells from its first header.
bool plainTarFile(int fd);
