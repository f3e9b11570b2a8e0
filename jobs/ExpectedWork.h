#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

struct CatalogueDirectory;
struct EntryDetails;

// What a job is expected to do: the members the archiver will name and the bytes of the files among
// them, as far as the catalogue knows their sizes.
struct ExpectedWork
{
    std::uint64_t members = 0;
    std::uint64_t bytes = 0;

    ExpectedWork &operator+=(const ExpectedWork &more)
    {
        members += more.members;
        bytes += more.bytes;
        return *this;
    }
    bool operator==(const ExpectedWork &) const = default;
};

// A marked file's share: itself, with its size when the catalogue knows it.
ExpectedWork fileWork(const EntryDetails &details);

// A marked directory's share: itself and every directory and file below it in the catalogue.
ExpectedWork workBelow(const CatalogueDirectory &directory);

// What a member line of the archiver names in the catalogue, the name escaped as the archiver writes
// it: nothing when the catalogue has no such directory ("src/lib/") or entry of another kind, else the
// bytes it counts for: a file's size as its line gives it, 0 for a directory or a size unknown.
std::optional<std::uint64_t> catalogueMemberBytes(std::string_view memberName);
