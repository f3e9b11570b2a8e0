#include "tools/tar/CatalogueSeek.h"

#include "catalogue/NameEscape.h"
#include "platform/system/ErrorText.h"
#include "platform/system/FileIo.h"
#include "tools/tar/ArchiveReader.h"
#include "tools/tar/core/BlockCatalogue.h"
#include "tools/tar/core/MemberPath.h"

#include <archive_entry.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <fstream>

namespace {

// Reads an archive file from a byte offset on in small pieces of equal size: the checks read headers
// alone and skip every member's data, so larger reads would mostly fetch data that nobody looks at.
class HeaderInput : public ArchiveInput
{
public:
    HeaderInput(int fd, std::int64_t offset) : fd(fd), offset(offset) {}

    la_ssize_t read(archive *archive, const void **buffer) override
    {
        const ssize_t got = readSomeAt(fd, data.data(), data.size(), offset);
        if (got < 0) {
            const int error = errno;
            archive_set_error(archive, error, "%s", failureText("Read error", error).c_str());
            return -1;
        }
        offset += got;
        *buffer = data.data();
        return got;
    }

    la_int64_t skip(archive *, la_int64_t request) override
    {
        if (request <= 0 || request > INT64_MAX - offset)
            return 0;
        offset += request;
        return request;
    }

private:
    int fd;
    std::int64_t offset;
    std::array<char, 16 * 1024> data;
};

std::int64_t offsetOf(const CatalogueMember &line)
{
    return static_cast<std::int64_t>(line.block * 512);
}

} // namespace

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

void CatalogueSeek::fallBack(const std::string &cataloguePath, const std::string &reason)
{
    reporter.memberMessage(cataloguePath, reason + "; reading the whole archive");
}

bool CatalogueSeek::linesFit(std::int64_t start, const std::vector<const CatalogueMember *> &lines, bool thenEnd,
                             NameList &catalogued, std::uint64_t &misfitBlock)
{
    misfitBlock = lines.front()->block;
    HeaderInput input(archiveFd, start);
    std::string error;
    const auto reader = ArchiveReader::open(input, ArchiveReader::Formats::plainTar, error);
    if (!reader)
        return false;
    archive_entry *entry = nullptr;
    for (const CatalogueMember *line : lines) {
        misfitBlock = line->block;
        if (archive_read_next_header(reader->handle(), &entry) < ARCHIVE_WARN ||
            start + archive_read_header_position(reader->handle()) != offsetOf(*line))
            return false;
        const char *stored = archive_entry_pathname(entry);
        if (stored == nullptr)
            return false;
        const std::string name = catalogueName(stored, archive_entry_filetype(entry) == AE_IFDIR);
        if (std::find(line->names.begin(), line->names.end(), name) == line->names.end())
            return false;
        catalogued.select(name);
    }
    return !thenEnd || archive_read_next_header(reader->handle(), &entry) == ARCHIVE_EOF;
}

bool CatalogueSeek::runFits(const BlockCatalogue &catalogue, const CatalogueRun &run, NameList &catalogued,
                            std::uint64_t &misfitBlock)
{
    std::vector<const CatalogueMember *> lines;
    if (run.before)
        lines.push_back(&*run.before);
    for (std::size_t index = run.first; index < run.first + run.count; ++index)
        lines.push_back(&catalogue.members[index]);
    if (run.after)
        lines.push_back(&*run.after);
    return linesFit(run.before ? offsetOf(*run.before) : 0, lines, !run.after, catalogued, misfitBlock);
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
    if (!catalogue.last || !plainTarFile(archiveFd))
        return std::nullopt;

    // The listed names, recording which ones select a member whose header the checks have read.
    NameList catalogued = names;
    std::uint64_t misfitBlock = 0;
    const auto misfit = [&] {
        fallBack(cataloguePath, "The catalogue does not fit the archive at block " + std::to_string(misfitBlock));
        return std::nullopt;
    };
    for (const CatalogueRun &run : catalogue.runs)
        if (!runFits(catalogue, run, catalogued, misfitBlock))
            return misfit();
    const bool lastRead = !catalogue.runs.empty() && !catalogue.runs.back().after;
    if (!lastRead && !linesFit(offsetOf(*catalogue.last), {&*catalogue.last}, true, catalogued, misfitBlock))
        return misfit();

    const std::vector<std::string> unlisted = catalogued.unmatchedNames();
    if (!unlisted.empty()) {
        const std::size_t others = unlisted.size() - 1;
        fallBack(cataloguePath, "The catalogue does not list " + escapedName(unlisted.front()) +
                                    (others == 0   ? ""
                                     : others == 1 ? " and 1 other name"
                                                   : " and " + std::to_string(others) + " other names"));
        return std::nullopt;
    }
    std::vector<std::int64_t> offsets;
    offsets.reserve(catalogue.members.size());
    for (const CatalogueMember &member : catalogue.members)
        offsets.push_back(offsetOf(member));
    return offsets;
}
