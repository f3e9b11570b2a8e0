#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

class ICnrCtl;
struct CatalogueDirectory;

// What a job is expected to do: the members the archiver will name and the bytes of the files among
// them, as far as the catalogue knows their sizes.
struct ExpectedWork
{
    std::uint64_t members = 0;
    std::uint64_t bytes = 0;
};

// A marked directory's share: itself and every directory and file below it in the catalogue.
ExpectedWork workBelow(const CatalogueDirectory &directory);

// The work of the names the list file carries, from the marks of the browser's records: a marked
// file counts itself, a marked directory everything below it in the catalogue, whether its
// records were made or not; a partly marked directory is walked, as the list file walks it.
ExpectedWork expectedWork(const ICnrCtl &container);

// What a member line of the archiver names in the catalogue, the name escaped as the archiver writes
// it: nothing when the catalogue has no such directory ("src/lib/") or entry of another kind, else the
// bytes it counts for: a file's size as its line gives it, 0 for a directory or a size unknown.
std::optional<std::uint64_t> catalogueMemberBytes(std::string_view memberName);
