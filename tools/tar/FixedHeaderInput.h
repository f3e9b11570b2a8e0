#pragma once

#include "tools/tar/ArchiveInput.h"
#include "tools/tar/core/TarHeaderFixer.h"

#include <cstdint>
#include <vector>

// Hands libarchive's tar reader an uncompressed tar stream with the headers that TarHeaderFixer
// changes changed, and without what it leaves out. Data passes in the source's own buffers; only a
// header that is changed, left out or split between two of the source's reads is copied. Offsets in
// what libarchive reads are told apart from offsets in the source where something was left out.
class FixedHeaderInput : public ArchiveInput
{
public:
    explicit FixedHeaderInput(ArchiveInput &source) : source(source) {}

    la_ssize_t read(archive *archive, const void **buffer) override;
    la_int64_t skip(archive *archive, la_int64_t request) override;

    // The source's offset of a header that libarchive read at `offset`: past what was left out there.
    std::int64_t sourceOffsetOfHeader(std::int64_t offset) const;
    // The source's offset of the end of what libarchive read up to `offset`.
    std::int64_t sourceOffsetOfEnd(std::int64_t offset) const;

    // The notices of headers that lie before the source's offset `end`, taken out.
    std::vector<HeaderNotice> noticesBefore(std::int64_t end);

    // The source ended inside what was being left out: libarchive, which never saw it, finds the
    // archive's end there instead of an archive cut short.
    bool endedInsideLeftOut() const { return endedLeavingOut; }

private:
    // A header or body that the fixer has taken, waiting until what came before it is handed out.
    struct Prepared
    {
        bool waiting = false;
        bool changed = false;
        bool dropped = false;
        std::size_t length = 0;
    };

    // Refills pending from the source; its result when that gives nothing.
    la_ssize_t fetch(archive *archive);
    // Hands the fixer the unit wanted, which lies whole in pending at `at`.
    void prepare(std::size_t at, std::size_t length);
    // Gathers a unit that the source's reads split, hands it to the fixer and leaves it in unit.
    la_ssize_t gather(archive *archive, std::size_t length, bool &complete);
    la_ssize_t handOut(const char *bytes, std::size_t length, const void **buffer);
    void leftOut(std::int64_t length);
    void takeNotices();

    ArchiveInput &source;
    TarHeaderFixer fixer;
    const char *pending = nullptr; // the part of the source's last read not handed out yet
    std::size_t pendingLength = 0;
    std::vector<char> unit;
    Prepared prepared;
    std::int64_t handed = 0; // bytes handed out or skipped, in libarchive's offsets
    bool endedLeavingOut = false;

    struct Cut
    {
        std::int64_t at;      // libarchive's offset where bytes were left out
        std::int64_t removed; // how many, with those of the cuts before
    };
    std::vector<Cut> cuts;
    std::vector<HeaderNotice> notices;
};
