// The tar header scanner on any bytes, taken as an archive file: it must only ask for bytes that the
// archive holds, move on at every step, and find members in ascending order whose data lies within
// the archive. Where it comes to the archive's end without being unsure, libarchive reading the same
// bytes must find the same members at the same places, with the same names and hard-link targets
// (except for pax text that libarchive converts, which TAR.EXE takes from libarchive), without a
// warning, and then the end: the scan may stand in for reading the archive through only when both
// agree. The search back for extension headers must stay within the bytes it is given, in whole
// blocks.
#include "tools/tar/core/HeaderScanner.h"

#include <archive.h>
#include <archive_entry.h>

#include <clocale>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

namespace {

std::vector<ScannedMember> scan(std::string_view archive, bool &reachedEnd)
{
    HeaderScanner scanner(std::int64_t(archive.size()));
    std::vector<ScannedMember> members;
    std::int64_t lastOffset = -1;
    for (;;) {
        const std::int64_t offset = scanner.wantedOffset();
        const std::size_t length = scanner.wantedLength();
        if (offset < 0 || offset > std::int64_t(archive.size()) || length > archive.size() - std::size_t(offset))
            std::abort();
        if (offset <= lastOffset && length != 0)
            std::abort();
        lastOffset = offset;
        switch (scanner.take(archive.substr(std::size_t(offset), length))) {
        case HeaderScanner::Step::more:
            break;
        case HeaderScanner::Step::member: {
            const ScannedMember &member = scanner.member();
            const std::int64_t previousEnd = members.empty() ? 0 : members.back().nextHeader;
            if (member.name.empty() || member.firstHeader < previousEnd || member.firstHeader % 512 != 0 ||
                member.nextHeader <= member.firstHeader || member.nextHeader % 512 != 0 ||
                member.nextHeader > std::int64_t(archive.size()) || scanner.wantedOffset() != member.nextHeader)
                std::abort();
            members.push_back(member);
            break;
        }
        case HeaderScanner::Step::end:
            reachedEnd = true;
            return members;
        case HeaderScanner::Step::unsure:
            if (scanner.reason().empty() || scanner.wantedLength() != 0)
                std::abort();
            return members;
        }
    }
}

void expectLibarchiveAgrees(std::string_view bytes, const std::vector<ScannedMember> &members)
{
    archive *reader = archive_read_new();
    archive_read_support_format_tar(reader);
    if (archive_read_open_memory(reader, bytes.data(), bytes.size()) != ARCHIVE_OK)
        std::abort();
    for (const ScannedMember &member : members) {
        archive_entry *entry = nullptr;
        const int result = archive_read_next_header(reader, &entry);
        // Converting pax text may warn; TAR.EXE asks libarchive for those names and weighs the warning.
        if ((result != ARCHIVE_OK && !(member.convertedText && result == ARCHIVE_WARN)) ||
            archive_read_header_position(reader) != member.firstHeader)
            std::abort();
        if (member.convertedText)
            continue;
        const char *name = archive_entry_pathname(entry);
        const char *hardLink = archive_entry_hardlink(entry);
        if (name == nullptr || name != member.name || (hardLink != nullptr) != member.hardLinkTarget.has_value() ||
            (hardLink != nullptr && hardLink != *member.hardLinkTarget))
            std::abort();
    }
    archive_entry *entry = nullptr;
    if (archive_read_next_header(reader, &entry) != ARCHIVE_EOF)
        std::abort();
    archive_read_free(reader);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    // As TAR.EXE reads names.
    std::setlocale(LC_CTYPE, "C.UTF-8");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const std::string_view archive(reinterpret_cast<const char *>(data), size);
    bool reachedEnd = false;
    const std::vector<ScannedMember> members = scan(archive, reachedEnd);
    if (reachedEnd)
        expectLibarchiveAgrees(archive, members);
    const std::string_view wholeBlocks = archive.substr(0, archive.size() / 512 * 512);
    const std::size_t extensions = extensionHeadersBefore(wholeBlocks);
    if (extensions > wholeBlocks.size() || extensions % 512 != 0)
        std::abort();
    return 0;
}
