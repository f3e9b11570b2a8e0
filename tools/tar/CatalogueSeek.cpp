#include "tools/tar/CatalogueSeek.h"

#include "catalogue/NameEscape.h"
#include "platform/system/ErrorText.h"
#include "platform/system/FileIo.h"
#include "tools/tar/ArchiveReader.h"
#include "tools/tar/core/BlockCatalogue.h"
#include "tools/tar/core/HeaderScanner.h"
#include "tools/tar/core/MemberPath.h"

#include <archive_entry.h>
#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <fstream>

namespace {

// Reads an archive file from a byte offset on in small pieces of equal size: the checks read headers
// alone and skip every member's data, so larger reads would mostly fetch data that nobody looks at.
// A skip goes no further than the file's end, so that data cut short shows as reading through finds
// it; whether the reading came to the file's end is recorded.
class HeaderInput : public ArchiveInput
{
public:
    HeaderInput(int fd, std::int64_t offset) : fd(fd), offset(offset)
    {
        struct stat status = {};
        size = fstat(fd, &status) == 0 ? status.st_size : INT64_MAX;
    }

    la_ssize_t read(archive *archive, const void **buffer) override
    {
        const ssize_t got = readSomeAt(fd, data.data(), data.size(), offset);
        if (got < 0) {
            const int error = errno;
            archive_set_error(archive, error, "%s", failureText("Read error", error).c_str());
            return -1;
        }
        offset += got;
        atEnd = atEnd || got == 0;
        *buffer = data.data();
        return got;
    }

    la_int64_t skip(archive *, la_int64_t request) override
    {
        if (request <= 0 || offset >= size)
            return 0;
        const la_int64_t skipped = std::min<la_int64_t>(request, size - offset);
        offset += skipped;
        return skipped;
    }

    bool reachedEnd() const { return atEnd; }

private:
    int fd;
    std::int64_t offset;
    std::int64_t size;
    bool atEnd = false;
    std::array<char, 16 * 1024> data;
};

// GNU tar's extension headers of one member take a few hundred bytes, long names and link targets
// included; the first of them is looked for this far back from the block that GNU tar numbers.
constexpr std::size_t extensionReach = 16 * 1024;

// Whether the size field of the header block holds anything but zero (a base-256 number included).
bool sizeFieldSet(const std::array<char, 512> &header)
{
    const std::string_view field(header.data() + 124, 12);
    return std::any_of(field.begin(), field.end(), [](char c) { return c != '0' && c != ' ' && c != '\0'; });
}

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

std::int64_t CatalogueSeek::memberStart(CatalogueLayout layout, const CatalogueMember &line)
{
    const std::int64_t numbered = offsetOf(line);
    if (layout == CatalogueLayout::archiverBlockNumbered)
        return numbered;
    std::array<char, extensionReach> before;
    const auto reach = static_cast<std::size_t>(std::min<std::int64_t>(numbered, before.size()));
    // A failed read finds no extension headers; reading from the block then tells whether it fits.
    if (!readFullyAt(archiveFd, before.data(), reach, numbered - static_cast<std::int64_t>(reach)))
        return numbered;
    return numbered - static_cast<std::int64_t>(extensionHeadersBefore(std::string_view(before.data(), reach)));
}

bool CatalogueSeek::numbersMember(CatalogueLayout layout, const CatalogueMember &line, std::int64_t first,
                                  std::int64_t data)
{
    const std::int64_t numbered = offsetOf(line);
    if (numbered == first)
        return true;
    if (layout == CatalogueLayout::archiverBlockNumbered || numbered < first || numbered >= data ||
        numbered - first > static_cast<std::int64_t>(extensionReach))
        return false;
    // A later header of the member: what lies before it from the first one on is extension headers.
    std::array<char, extensionReach> headers;
    const auto length = static_cast<std::size_t>(numbered - first);
    return readFullyAt(archiveFd, headers.data(), length, first) &&
           extensionHeadersBefore(std::string_view(headers.data(), length)) == length;
}

bool CatalogueSeek::hardLinkSizeStored(std::int64_t data)
{
    std::array<char, 512> header;
    // Unreadable, it is not known to be 0: reading through decides.
    return data < 512 || !readFullyAt(archiveFd, header.data(), header.size(), data - 512) || sizeFieldSet(header);
}

bool CatalogueSeek::linesFit(CatalogueLayout layout, std::int64_t start,
                             const std::vector<const CatalogueMember *> &lines, bool thenEnd, Check &check)
{
    check.misfitBlock = lines.front()->block;
    HeaderInput input(archiveFd, start);
    std::string error;
    const auto reader = ArchiveReader::open(input, ArchiveReader::Formats::plainTar, error);
    if (!reader)
        return false;
    archive_entry *entry = nullptr;
    const auto nextHeader = [&] {
        const int result = reader->nextHeader(entry);
        check.readThrough = result == ARCHIVE_FATAL && input.reachedEnd();
        return result;
    };
    for (const CatalogueMember *line : lines) {
        check.misfitBlock = line->block;
        if (nextHeader() < ARCHIVE_WARN)
            return false;
        // After its headers the reader stands where the member's data begins.
        const std::int64_t first = start + reader->headerOffset();
        const std::int64_t data = start + reader->dataOffset();
        if (!numbersMember(layout, *line, first, data))
            return false;
        if (archive_entry_hardlink(entry) != nullptr && hardLinkSizeStored(data)) {
            check.readThrough = true;
            return false;
        }
        const char *stored = archive_entry_pathname(entry);
        if (stored == nullptr)
            return false;
        const std::string name = catalogueName(stored, archive_entry_filetype(entry) == AE_IFDIR);
        if (std::find(line->names.begin(), line->names.end(), name) == line->names.end())
            return false;
        check.catalogued.select(name);
        check.firstHeaders.push_back(first);
    }
    return !thenEnd || nextHeader() == ARCHIVE_EOF;
}

bool CatalogueSeek::runFits(const BlockCatalogue &catalogue, const CatalogueRun &run, Check &check,
                            std::vector<std::int64_t> &offsets)
{
    std::vector<const CatalogueMember *> lines;
    if (run.before)
        lines.push_back(&*run.before);
    for (std::size_t index = run.first; index < run.first + run.count; ++index)
        lines.push_back(&catalogue.members[index]);
    if (run.after)
        lines.push_back(&*run.after);
    check.firstHeaders.clear();
    const std::int64_t start = run.before ? memberStart(catalogue.layout, *run.before) : 0;
    if (!linesFit(catalogue.layout, start, lines, !run.after, check))
        return false;
    const auto members = check.firstHeaders.begin() + (run.before ? 1 : 0);
    offsets.insert(offsets.end(), members, members + static_cast<std::ptrdiff_t>(run.count));
    return true;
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
    Check check{catalogued, 0, {}, false};
    const auto misfit = [&]() -> std::optional<std::vector<std::int64_t>> {
        if (check.readThrough)
            return std::nullopt;
        fallBack(cataloguePath, "The catalogue does not fit the archive at block " + std::to_string(check.misfitBlock));
        return std::nullopt;
    };
    std::vector<std::int64_t> offsets;
    offsets.reserve(catalogue.members.size());
    for (const CatalogueRun &run : catalogue.runs)
        if (!runFits(catalogue, run, check, offsets))
            return misfit();
    const bool lastRead = !catalogue.runs.empty() && !catalogue.runs.back().after;
    if (!lastRead &&
        !linesFit(catalogue.layout, memberStart(catalogue.layout, *catalogue.last), {&*catalogue.last}, true, check))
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
    return offsets;
}
