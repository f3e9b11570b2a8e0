#pragma once

#include "tools/tar/Reporter.h"
#include "tools/tar/core/BlockCatalogue.h"
#include "tools/tar/core/NameList.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// Finds, from a block-numbered catalogue, where the selected members' headers lie in an archive, so
// that a run can seek straight to them. That needs an uncompressed tar in a regular file and a
// catalogue that fits it: every header that the catalogue points to is checked to carry the name it
// gives, and the catalogue's last member to be followed by the archive's end. Otherwise the result
// is empty and the run reads the whole archive, with the same outcome.
class CatalogueSeek
{
public:
    CatalogueSeek(int archiveFd, const NameList &names, Reporter &reporter);

    // Byte offsets of the selected members' first headers, ascending; empty to read everything.
    std::optional<std::vector<std::int64_t>> plan(const std::string &cataloguePath);

private:
    bool seekableTar();
    // True when the header at `offset` carries one of the names; with `last`, also that the archive
    // ends after that member.
    bool headerFits(std::int64_t offset, const std::vector<std::string> &names, bool last);
    bool fits(const CatalogueMember &member, bool last, const std::string &cataloguePath);
    void fallBack(const std::string &cataloguePath, const std::string &reason);

    int archiveFd;
    const NameList &names;
    Reporter &reporter;
};

// A member's name as a catalogue line gives it: leading "/" removed, a directory ending in "/".
std::string catalogueName(const char *storedName, bool directory);
