#pragma once

#include "tools/tar/ArchiveInput.h"

#include <archive.h>
#include <archive_entry.h>

#include <memory>
#include <string>

// One libarchive reader over an ArchiveInput.
class ArchiveReader
{
public:
    enum class Formats {
        any,      // every format and compression that libarchive knows
        plainTar, // an uncompressed tar stream, as a seek into the middle of one finds it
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
    // Closes the reader: libarchive's result; a decompressing program tells its failure only here.
    int close();

private:
    explicit ArchiveReader(archive *reader) : reader(reader) {}

    archive *reader;
};

// True when the descriptor is a regular file that holds an uncompressed tar archive from its start, as
// libarchive's detection of every format and compression tells from its first header.
bool plainTarFile(int fd);
