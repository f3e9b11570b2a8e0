#include "tools/tar/CatalogueSeek.h"

#include "platform/system/ErrorText.h"
#include "tools/tar/ArchiveReader.h"
#include "tools/tar/core/BlockCatalogue.h"
#include "tools/tar/core/MemberPath.h"

#include <archive_entry.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <fstream>

std::string catalogueName(const char *storedName, bool directory)
{
    std::string name = storedName;
    stripLeadingSlashes(name);
    if (directory && !name.empty() && name.back() != '/')
        name.push_back('/');
    return name;
}

CatalogueSeek::CatalogueSeek(int archiveFd, const NameList &names, Reporter &reporter)
    : archiveFd(archiveFd), names(names), reporter(reporter)
{}

bool CatalogueSeek::fits(const CatalogueMember &member, bool last, const std::string &cataloguePath)
{
    if (headerFits(static_cast<std::int64_t>(member.block * 512), member.names, last))
        return true;
    fallBack(cataloguePath, "The catalogue does not fit the archive at block " + std::to_string(member.block));
    return false;
}

void CatalogueSeek::fallBack(const std::string &cataloguePath, const std::string &reason)
{
    reporter.memberMessage(cataloguePath, reason + "; reading the whole archive");
}

bool CatalogueSeek::seekableTar()
{
    struct stat status = {};
    if (fstat(archiveFd, &status) != 0 || !S_ISREG(status.st_mode))
        return false;
    OffsetInput input(archiveFd, 0);
    std::string error;
    const auto reader = ArchiveReader::open(input, ArchiveReader::Formats::any, error);
    archive_entry *entry = nullptr;
    if (!reader || archive_read_next_header(reader->handle(), &entry) < ARCHIVE_WARN)
        return false;
    return archive_filter_code(reader->handle(), 0) == ARCHIVE_FILTER_NONE &&
           (archive_format(reader->handle()) & ARCHIVE_FORMAT_BASE_MASK) == ARCHIVE_FORMAT_TAR;
}

bool CatalogueSeek::headerFits(std::int64_t offset, const std::vector<std::string> &candidates, bool last)
{
    OffsetInput input(archiveFd, offset);
    std::string error;
    const auto reader = ArchiveReader::open(input, ArchiveReader::Formats::plainTar, error);
    archive_entry *entry = nullptr;
    if (!reader || archive_read_next_header(reader->handle(), &entry) < ARCHIVE_WARN)
        return false;
    const char *stored = archive_entry_pathname(entry);
    if (stored == nullptr)
        return false;
    const std::string name = catalogueName(stored, archive_entry_filetype(entry) == AE_IFDIR);
    if (std::find(candidates.begin(), candidates.end(), name) == candidates.end())
        return false;
    return !last || archive_read_next_header(reader->handle(), &entry) == ARCHIVE_EOF;
}

std::optional<std::vector<std::int64_t>> CatalogueSeek::plan(const std::string &cataloguePath)
{
    std::ifstream file(cataloguePath, std::ios::binary);
    if (!file) {
        fallBack(cataloguePath, failureText("Cannot open", errno));
        return std::nullopt;
    }
    const auto selected = [&](const CatalogueMember &member) {
        return std::any_of(member.names.begin(), member.names.end(),
                           [&](const std::string &name) { return names.selects(name); });
    };
    const BlockCatalogueResult read = readBlockCatalogue(file, selected);
    if (!read.catalogue) {
        if (!read.problem.empty())
            fallBack(cataloguePath, "Damaged catalogue: " + read.problem);
        return std::nullopt;
    }
    const BlockCatalogue &catalogue = *read.catalogue;
    if (!catalogue.last || !seekableTar())
        return std::nullopt;

    // Each selected header must carry its name, and the archive must end after the last member.
    std::vector<std::int64_t> offsets;
    for (const CatalogueMember &member : catalogue.members) {
        if (!fits(member, member.block == catalogue.last->block, cataloguePath))
            return std::nullopt;
        offsets.push_back(static_cast<std::int64_t>(member.block * 512));
    }
    if ((catalogue.members.empty() || catalogue.members.back().block != catalogue.last->block) &&
        !fits(*catalogue.last, true, cataloguePath))
        return std::nullopt;
    return offsets;
}
