#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <streambuf>

// How far a catalogue read goes before it is taken for an endless input (/dev/zero, a pipe that
// never ends, a huge file of anything but a listing): past `bytes` or `lines` without a catalogue
// line ended in its last `recentBytes`.
struct CatalogueReadLimits
{
    std::uint64_t bytes = std::uint64_t{4} << 30;
    std::uint64_t lines = 50'000'000;
    std::uint64_t recentBytes = std::uint64_t{1} << 20;
};

// How far a read has come: the bytes and lines read, and where the last catalogue line ended.
struct CatalogueReadProgress
{
    std::uint64_t bytes = 0;
    std::uint64_t lines = 0;
    std::optional<std::uint64_t> lastCatalogueLineEnd;
};

bool readLooksEndless(const CatalogueReadProgress &progress, const CatalogueReadLimits &limits);

// The input of a catalogue read, passed through from `source` until the read looks endless; the
// input then ends as at the end of the file, and reachedLimit() tells. The reader says which lines
// it read; a line's end is taken to be where the input handed out stands, which is past it by at
// most what the reader holds in advance.
class LimitedCatalogueInput : public std::streambuf
{
public:
    LimitedCatalogueInput(std::streambuf &source, const CatalogueReadLimits &limits) : source(source), limits(limits) {}

    void lineRead() { ++progress.lines; }
    void catalogueLineEnded() { progress.lastCatalogueLineEnd = progress.bytes; }
    bool reachedLimit() const { return atLimit; }

protected:
    int_type underflow() override;
    // Reads straight into the reader's own buffer, without a copy in between.
    std::streamsize xsgetn(char *target, std::streamsize count) override;

private:
    bool limitReached();

    std::streambuf &source;
    const CatalogueReadLimits limits;
    CatalogueReadProgress progress;
    std::array<char, 64 * 1024> buffer{};
    bool atLimit = false;
};
