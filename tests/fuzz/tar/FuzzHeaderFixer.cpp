// The tar header fixer on any bytes, taken as an archive stream: it must move on at every step and
// never ask for more than a header's body can hold, and it must stay in step with libarchive: every
// header that libarchive reads from the fixed stream, before the fixer passes the rest unchanged,
// starts where the fixer took a header block, and its data where the fixer's pieces meet. Otherwise
// the fixer would change bytes of a member's data, or miss a header that it is there to change.
// The first byte chooses whether the checksum of each block that the fixer takes for a header is set
// right first, so that mutated headers are read as headers and not passed over as damaged.
#include "tools/tar/core/TarHeaderFixer.h"

#include <archive.h>
#include <archive_entry.h>

#include <clocale>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <string_view>

namespace {

struct Fixed
{
    std::string stream;
    std::set<std::int64_t> blocks;     // offsets in the fixed stream of the header blocks the fixer took
    std::set<std::int64_t> boundaries; // offsets where one of the fixer's pieces begins
    std::int64_t restFrom = -1;        // where it passes the rest unchanged; -1 when it never does
};

void setChecksum(char *block)
{
    std::memset(block + 148, ' ', 8);
    unsigned sum = 0;
    for (int i = 0; i < 512; ++i)
        sum += static_cast<unsigned char>(block[i]);
    std::snprintf(block + 148, 8, "%06o", sum & 0777777);
    block[155] = ' ';
}

Fixed fix(std::string stream, bool checksumsSet)
{
    TarHeaderFixer fixer;
    Fixed fixed;
    std::size_t at = 0;
    while (at < stream.size() && fixed.restFrom < 0) {
        const TarHeaderFixer::Want want = fixer.want();
        const std::int64_t length = fixer.wantedLength();
        fixed.boundaries.insert(std::int64_t(fixed.stream.size()));
        if (want == TarHeaderFixer::Want::rest) {
            fixed.restFrom = std::int64_t(fixed.stream.size());
            break;
        }
        if (length <= 0 || (want == TarHeaderFixer::Want::body && length > (1 << 20) + 512))
            std::abort();
        const auto count = static_cast<std::size_t>(std::min<std::int64_t>(length, std::int64_t(stream.size() - at)));
        if (want == TarHeaderFixer::Want::data || want == TarHeaderFixer::Want::drop) {
            if (want == TarHeaderFixer::Want::data)
                fixed.stream.append(stream, at, count);
            fixer.passed(std::int64_t(count));
            at += count;
            continue;
        }
        if (count < std::size_t(length)) {
            fixer.ended();
            fixed.stream.append(stream, at, count);
            break;
        }
        const std::int64_t out = std::int64_t(fixed.stream.size());
        if (checksumsSet && want == TarHeaderFixer::Want::block)
            setChecksum(stream.data() + at);
        if (fixer.takeUnit(std::span<char>(stream.data() + at, count)) == TarHeaderFixer::Verdict::keep) {
            if (want == TarHeaderFixer::Want::block)
                fixed.blocks.insert(out);
            fixed.stream.append(stream, at, count);
        }
        at += count;
    }
    for (const HeaderNotice &notice : fixer.takeNotices())
        if (notice.text.empty() || notice.offset < 0 || notice.offset >= std::int64_t(stream.size()))
            std::abort();
    return fixed;
}

void expectLibarchiveInStep(const Fixed &fixed)
{
    archive *reader = archive_read_new();
    archive_read_support_format_tar(reader);
    archive_read_set_format(reader, ARCHIVE_FORMAT_TAR);
    if (archive_read_open_memory(reader, fixed.stream.data(), fixed.stream.size()) != ARCHIVE_OK)
        std::abort();
    const auto checked = [&](std::int64_t offset) { return fixed.restFrom < 0 || offset < fixed.restFrom; };
    for (;;) {
        archive_entry *entry = nullptr;
        const int result = archive_read_next_header(reader, &entry);
        if (result == ARCHIVE_EOF || result == ARCHIVE_FATAL)
            break;
        if (result == ARCHIVE_RETRY)
            continue;
        const std::int64_t header = archive_read_header_position(reader);
        const std::int64_t data = archive_filter_bytes(reader, 0);
        if (checked(header) && fixed.blocks.count(header) == 0)
            std::abort();
        if (checked(data) && data < std::int64_t(fixed.stream.size()) && fixed.boundaries.count(data) == 0)
            std::abort();
    }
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
    if (size == 0)
        return 0;
    expectLibarchiveInStep(fix(std::string(reinterpret_cast<const char *>(data) + 1, size - 1), data[0] % 2 == 1));
    return 0;
}
