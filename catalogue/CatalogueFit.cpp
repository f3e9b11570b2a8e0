/*
 * Judges from a few tar headers whether a listing describes an archive. catalogueFitSamples reads
 * the listing once, settles its layout from the first line that shows one, and feeds the member
 * lines that are not links to a FitSampler, which thins itself as it fills. checkCatalogueFit then
 * turns each sampled block number into a byte offset, from which memberNameAt follows extension
 * headers to the member's name. Both sides strip leading slashes and end a directory's name in
 * one, so that names can be compared byte for byte.
 */
#include "catalogue/CatalogueFit.h"

#include "catalogue/ArchiveSignature.h"
#include "catalogue/LineReader.h"

#include <algorithm>
#include <charconv>

namespace {

constexpr std::uint64_t blockSize = 512;
constexpr std::uint64_t largestExtension = 1 << 20;
constexpr int mostExtensionHeaders = 8;

constexpr std::size_t nameLength = 100;
constexpr std::size_t sizeOffset = 124;
constexpr std::size_t sizeLength = 12;
constexpr std::size_t typeOffset = 156;
constexpr std::size_t magicOffset = 257;
constexpr std::size_t prefixOffset = 345;
constexpr std::size_t prefixLength = 155;

// A field filled to its last byte has no zero byte; find then gives npos, and the minimum makes
// that the whole field.
std::string_view untilZero(std::string_view field)
{
    return field.substr(0, std::min(field.find('\0'), field.size()));
}

void stripLeadingSlashes(std::string &name)
{
    name.erase(0, std::min(name.find_first_not_of('/'), name.size()));
}

// An octal size field: digits after optional blanks, ended by a blank or a zero byte. Nothing
// for a base-256 number or anything else.
std::optional<std::uint64_t> octalField(std::string_view field)
{
    std::size_t at = 0;
    while (at < field.size() && field[at] == ' ')
        ++at;
    std::uint64_t value = 0;
    for (; at < field.size() && field[at] >= '0' && field[at] <= '7'; ++at) {
        // At most 2^60 goes into the next step, so value * 8 + 7 stays within 64 bits.
        if (value > (std::uint64_t{1} << 60))
            return std::nullopt;
        value = value * 8 + static_cast<std::uint64_t>(field[at] - '0');
    }
    // "00000001750" and a zero byte give 1000. A field of blanks and zero bytes alone gives 0,
    // while any other byte makes the size unknown.
    for (; at < field.size(); ++at)
        if (field[at] != ' ' && field[at] != '\0')
            return std::nullopt;
    return value;
}

// The value of the "path" record of a pax extended header's body ("LEN path=VALUE\n" records).
std::optional<std::string> paxPath(std::string_view body)
{
    std::optional<std::string> path;
    while (!body.empty()) {
        std::size_t length = 0;
        const auto [end, error] = std::from_chars(body.data(), body.data() + body.size(), length);
        // The length counts the whole record, its own digits and the line feed included: "12
        // path=a/b\n" is 12 bytes. A length of 0 would leave the body as it is and the loop
        // without an end. A broken record stops the parse, but a path found before it still
        // counts.
        if (error != std::errc{} || length == 0 || length > body.size())
            return path;
        const std::string_view record = body.substr(0, length);
        body.remove_prefix(length);
        const std::size_t space = record.find(' ');
        const std::size_t equals = record.find('=');
        if (space == std::string_view::npos || equals == std::string_view::npos || equals < space ||
            !record.ends_with('\n'))
            return path;
        // A later path record replaces an earlier one. In the 12-byte record above the equals sign
        // is at 7, so the value is 12 - 7 - 2 = 3 bytes long, without the line feed.
        if (record.substr(space + 1, equals - space - 1) == "path")
            path = std::string(record.substr(equals + 1, record.size() - equals - 2));
    }
    return path;
}

struct HeaderName
{
    enum class Kind { name, noHeader, unsure } kind = Kind::unsure;
    std::string name;
};

// The name of the member whose headers begin at `offset`, as a catalogue line gives it.
HeaderName memberNameAt(std::uint64_t offset, CatalogueLayout layout, const ArchiveBytesReader &read)
{
    std::optional<std::string> extendedName;
    // Eight extension headers may come before the member's own, which is then the ninth block
    // read. If the ninth is an extension too, the loop runs out and the answer is unsure.
    for (int header = 0; header <= mostExtensionHeaders; ++header) {
        const std::string block = read(offset, blockSize);
        if (!hasValidTarChecksum(block))
            return {HeaderName::Kind::noHeader, {}};
        const char type = block[typeOffset];
        const std::optional<std::uint64_t> size = octalField(std::string_view(block).substr(sizeOffset, sizeLength));
        if (!size)
            return {};
        // Only 'x' and 'L' can change the name, and the later of them wins; 'K' and 'g' are just
        // stepped over.
        if (type == 'x' || type == 'L' || type == 'K' || type == 'g') {
            if (*size > largestExtension)
                return {};
            const std::string body = read(offset + blockSize, static_cast<std::size_t>(*size));
            if (body.size() != *size)
                return {HeaderName::Kind::noHeader, {}};
            if (type == 'x') {
                if (std::optional<std::string> path = paxPath(body))
                    extendedName = std::move(path);
            } else if (type == 'L') {
                extendedName = std::string(untilZero(body));
            }
            // The body is padded to whole blocks: a size of 1000 moves on by 512 + 1024 bytes, a
            // size of 512 by 512 + 512.
            offset += blockSize + (*size + blockSize - 1) / blockSize * blockSize;
            continue;
        }
        const std::string_view view(block);
        const std::string_view nameField = untilZero(view.substr(0, nameLength));
        // In GNU tar's listing the block may be this header after extensions not seen here.
        if (!extendedName && layout == CatalogueLayout::gnuTarBlockNumbered && nameField.size() == nameLength)
            return {};
        std::string name;
        if (extendedName) {
            name = *extendedName;
        } else {
            const std::string_view prefix = untilZero(view.substr(prefixOffset, prefixLength));
            // The zero byte is part of the comparison. GNU headers have a blank there and keep
            // other data where POSIX has the prefix, so nothing is taken from them.
            if (view.substr(magicOffset, 6) == std::string_view("ustar\0", 6) && !prefix.empty())
                name = std::string(prefix) + '/';
            name += nameField;
        }
        stripLeadingSlashes(name);
        if (type == '5' && !name.empty() && name.back() != '/')
            name.push_back('/');
        return {HeaderName::Kind::name, std::move(name)};
    }
    return {};
}

} // namespace

// With a capacity of 0 the set would never again equal its capacity after the first push and would
// grow without bound; with 1 it would hold only the first line.
FitSampler::FitSampler(std::size_t capacity) : capacity(std::max<std::size_t>(capacity, 2)) {}

void FitSampler::add(FitSample sample)
{
    if (seen++ % stride == 0) {
        if (kept.size() == capacity) {
            for (std::size_t from = 2; from < kept.size(); from += 2)
                kept[from / 2] = std::move(kept[from]);
            kept.resize((kept.size() + 1) / 2);
            stride *= 2;
        }
        // After the halving the line may fall between the strides now taken.
        if ((seen - 1) % stride == 0)
            kept.push_back(sample);
    }
    last = std::move(sample);
}

std::vector<FitSample> FitSampler::chosen(std::size_t middle) const
{
    std::vector<FitSample> result;
    if (kept.empty())
        return result;
    std::vector<std::size_t> indexes{0};
    // 64 kept lines and a middle of 3 give the indexes 16, 32 and 48. With 2 kept lines they are
    // 0, 1 and 1; they never decrease, so unique removes every repeat.
    for (std::size_t step = 1; step <= middle; ++step)
        indexes.push_back(step * kept.size() / (middle + 1));
    indexes.erase(std::unique(indexes.begin(), indexes.end()), indexes.end());
    for (const std::size_t index : indexes)
        result.push_back(kept[index]);
    // The last line may be among those picked already, which its block number tells.
    if (last && last->block != result.back().block)
        result.push_back(*last);
    return result;
}

std::optional<FitSamples> catalogueFitSamples(std::istream &catalogue)
{
    LineReader reader(catalogue, maxListingLineLength);
    std::optional<CatalogueLayout> layout;
    std::size_t looked = 0;
    FitSampler sampler;
    std::string buffer;
    std::string_view line;
    while (reader.nextLine(line)) {
        if (!layout) {
            if (line.find_first_not_of(" \t\v\f\r") == std::string_view::npos)
                continue;
            layout = layoutOfLine(line);
            // Blank lines do not count towards the limit. The line that settles the layout goes on
            // below and is sampled like the later ones.
            if (!layout && ++looked >= layoutDetectionLines)
                return std::nullopt;
            if (!layout)
                continue;
            if (!hasBlockNumbers(*layout))
                return std::nullopt;
        }
        const ListingLine split = splitListingLine(line, *layout);
        if (split.fit != LineFit::member || split.type == 'l' || split.type == 'h')
            continue;
        std::string name(decodedListingName(split.name, *layout, buffer));
        stripLeadingSlashes(name);
        if (split.type == 'd' && !name.empty() && name.back() != '/')
            name.push_back('/');
        sampler.add({split.block, std::move(name)});
    }
    if (!layout)
        return std::nullopt;
    return FitSamples{*layout, sampler.chosen()};
}

CatalogueFit checkCatalogueFit(const FitSamples &samples, const ArchiveBytesReader &read)
{
    CatalogueFit fit;
    for (const FitSample &sample : samples.samples) {
        // 2^54 blocks of 512 bytes are 2^63 bytes, which leaves the offset ample room to move past
        // extensions without wrapping.
        if (sample.block > (std::uint64_t{1} << 54))
            return {CatalogueFit::Verdict::misfit, sample.block, sample.name, {}};
        const HeaderName found = memberNameAt(sample.block * blockSize, samples.layout, read);
        // An unsure sample decides nothing. One match is enough for fits, but the loop goes on, as
        // a single later mismatch overrules it.
        if (found.kind == HeaderName::Kind::unsure)
            continue;
        if (found.kind == HeaderName::Kind::noHeader || found.name != sample.name)
            return {CatalogueFit::Verdict::misfit, sample.block, sample.name, found.name};
        fit.verdict = CatalogueFit::Verdict::fits;
    }
    return fit;
}
