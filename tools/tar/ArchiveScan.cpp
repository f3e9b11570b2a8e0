#include "tools/tar/ArchiveScan.h"

#include "platform/system/FileIo.h"
#include "tools/tar/ArchiveReader.h"
#include "tools/tar/core/HeaderScanner.h"
#include "tools/tar/core/ReadReport.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

namespace {

// Each read fetches this much from a header on: the headers of the small members that follow come
// with it, and a header after long data costs one read that is still short. (Measured on an archive
// of mixed sizes: reads of 4 KiB took a fifth longer in all, of 64 KiB no less time.)
constexpr std::size_t windowSize = 16 * 1024;

} // namespace

std::string_view ArchiveScan::bytesAt(std::int64_t offset, std::size_t length)
{
    const bool inWindow =
        offset >= windowStart && offset + std::int64_t(length) <= windowStart + std::int64_t(windowLength);
    if (!inWindow) {
        window.resize(std::max(windowSize, length));
        const ssize_t got = readSomeAt(archiveFd, window.data(), window.size(), offset);
        windowStart = offset;
        windowLength = got > 0 ? std::size_t(got) : 0;
        noteArchiveRead(static_cast<std::uint64_t>(offset) + windowLength);
    }
    const std::size_t from = std::size_t(offset - windowStart);
    return std::string_view(window.data() + from, std::min(length, windowLength - std::min(from, windowLength)));
}

bool ArchiveScan::readConvertedNames(ScannedMember &member)
{
    OffsetInput input(archiveFd, member.firstHeader);
    std::string error;
    const auto reader = ArchiveReader::open(input, ArchiveReader::Formats::plainTar, error);
    archive_entry *entry = nullptr;
    // A warning that reading through would tell of, and anything unforeseen, give the scan up.
    if (!reader || reader->nextHeader(entry) != ARCHIVE_OK || reader->headerOffset() != 0)
        return false;
    const char *name = archive_entry_pathname(entry);
    const char *hardLink = archive_entry_hardlink(entry);
    if (name == nullptr)
        return false;
    member.name = name;
    member.hardLinkTarget = hardLink != nullptr ? std::optional<std::string>(hardLink) : std::nullopt;
    return true;
}

std::optional<std::vector<MemberStretch>> ArchiveScan::plan()
{
    struct stat status = {};
    if (fstat(archiveFd, &status) != 0 || !S_ISREG(status.st_mode) || ::lseek(archiveFd, 0, SEEK_CUR) != 0 ||
        !plainTarFile(archiveFd))
        return std::nullopt;
    HeaderScanner scanner(status.st_size);
    std::vector<MemberStretch> stretches;
    std::int64_t stretchEnd = -1; // where the last stretch's last member ends
    for (;;) {
        const std::int64_t offset = scanner.wantedOffset();
        switch (scanner.take(bytesAt(offset, scanner.wantedLength()))) {
        case HeaderScanner::Step::more:
            break;
        case HeaderScanner::Step::end:
            return stretches;
        case HeaderScanner::Step::unsure:
            return std::nullopt;
        case HeaderScanner::Step::member: {
            const ScannedMember *scanned = &scanner.member();
            ScannedMember converted;
            if (scanned->convertedText) {
                converted = *scanned;
                if (!readConvertedNames(converted))
                    return std::nullopt;
                scanned = &converted;
            }
            const ScannedMember &member = *scanned;
            // Reading through tells of a leading "/" removed, selected or not.
            if (member.name.empty() || member.name.front() == '/' ||
                (member.hardLinkTarget && member.hardLinkTarget->starts_with('/')))
                return std::nullopt;
            if (!names.selects(member.name))
                break;
            if (member.firstHeader == stretchEnd)
                ++stretches.back().count;
            else
                stretches.push_back({member.firstHeader, 1});
            stretchEnd = member.nextHeader;
            break;
        }
        }
    }
}
