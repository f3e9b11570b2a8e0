#pragma once

#include <cstdint>
#include <optional>
#include <string>

// One archive member as a catalogue line shows it.
struct ListedMember
{
    char type = '-';          // first character of the mode word: 'd', '-', 'l', 'h', 'c', 'b', 'p', ...
    unsigned permissions = 0; // the mode's low twelve bits
    std::string owner;        // user name, or the numeric id when the archive has no name
    std::string group;
    std::uint64_t size = 0;
    unsigned deviceMajor = 0; // for 'c' and 'b', shown in place of the size
    unsigned deviceMinor = 0;
    std::int64_t modified = 0; // seconds since the epoch
    std::string name;          // as stored; a directory's trailing "/" is added when missing
    std::string linkTarget;    // for 'l' and 'h'
};

// Writes catalogue lines in the plain layout
//   -rw-r--r-- 1 user group 1234 2024-01-01 12:00 src/a.c
// or, given a block number, in the block-numbered layout ("blk", the block, then the plain line).
// No word holds a separator; names carry the escapes that unquoteName decodes; lines end in CR LF.
class CatalogueWriter
{
public:
    void appendLine(std::string &out, const ListedMember &member, std::optional<std::uint64_t> block);

private:
    void appendTime(std::string &out, std::int64_t modified);

    std::int64_t cachedMinute = 0;
    std::string cachedTime; // "YYYY-MM-DD HH:MM" of cachedMinute; empty at first and for years without four digits
};

// The ten-character mode word: the type and rwx triplets with set-id and sticky bits as ls shows them.
std::string modeWord(char type, unsigned permissions);
