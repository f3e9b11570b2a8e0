#pragma once

#include "tools/tar/core/HeaderScanner.h"
#include "tools/tar/core/NameList.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

// Consecutive selected members: the first one's header offset and how many follow it without a
// member between them, so that one reader can take them all.
struct MemberStretch
{
    std::int64_t offset = 0;
    std::size_t count = 1;
};

// Finds the selected members of an uncompressed tar archive file without a catalogue, by following
// its headers from the start to the end and seeking past the data. The whole archive is scanned, so
// that a later member of the same name, and damage anywhere, are seen as reading it through sees
// them. The scan gives up quietly where reading through would say something about a member that is
// not selected (a leading "/" removed from a name or a hard link's target), or where the headers hold
// anything the scanner does not know; the run then reads the archive through, with the same outcome.
class ArchiveScan
{
public:
    ArchiveScan(int archiveFd, const NameList &names) : archiveFd(archiveFd), names(names) {}

    // The selected members in archive order; empty to read the archive through.
    std::optional<std::vector<MemberStretch>> plan();

private:
    // The bytes at offset, from a window read ahead of them; fewer only where the file ends or a read
    // fails.
    std::string_view bytesAt(std::int64_t offset, std::size_t length);
    // Replaces the member's name and hard-link target with what libarchive makes of its pax text,
    // read from its headers; false when libarchive warns or reads anything else there.
    bool readConvertedNames(ScannedMember &member);

    int archiveFd;
    const NameList &names;
    std::vector<char> window;
    std::int64_t windowStart = 0;
    std::size_t windowLength = 0;
};
