#include "catalogue/ListingFormat.h"

#include "catalogue/ListingDetails.h"
#include "catalogue/NameEscape.h"

#include <array>
#include <span>

namespace {

// Where a layout's words stand, counted from 0: the block words, then the mode word, the size word and
// the date words; the name is the word after them (archiver) or begins one blank after the last.
struct LayoutShape
{
    std::size_t blockWords;
    std::size_t sizeWord;
    std::size_t dateWordCount;
    bool nameIsAWord;

    constexpr std::size_t modeWord() const { return blockWords; }
    constexpr std::size_t lastDateWord() const { return sizeWord + dateWordCount; }
};

// The archiver's layouts have the numbers of catalogue/ListingLine.h, which its block reader uses.
constexpr LayoutShape archiverPlainShape{0, plainLayout.sizeWord() - 1, 2, true};
constexpr LayoutShape archiverBlockShape{2, blockNumberedLayout.sizeWord() - 1, 2, true};
static_assert(archiverPlainShape.lastDateWord() + 2 == plainLayout.nameWord);
static_assert(archiverBlockShape.lastDateWord() + 2 == blockNumberedLayout.nameWord);
static_assert(archiverBlockShape.modeWord() + 1 == blockNumberedLayout.typeWord);
constexpr LayoutShape gnuTarShape{0, 2, 2, false};
constexpr LayoutShape gnuTarBlockShape{2, 4, 2, false};
constexpr LayoutShape bsdtarShape{0, 4, 3, false};
constexpr std::size_t mostWords = archiverBlockShape.lastDateWord() + 2;

constexpr LayoutShape shapeOf(CatalogueLayout layout)
{
    switch (layout) {
    case CatalogueLayout::archiverPlain:
        return archiverPlainShape;
    case CatalogueLayout::archiverBlockNumbered:
        return archiverBlockShape;
    case CatalogueLayout::gnuTar:
        return gnuTarShape;
    case CatalogueLayout::gnuTarBlockNumbered:
        return gnuTarBlockShape;
    case CatalogueLayout::bsdtar:
        break;
    }
    return bsdtarShape;
}

constexpr std::string_view gnuTarBlockWord = "block";
constexpr std::string_view gnuTarRecordWord = "**"; // "** Block of NULs **", "** End of File **"

// What each type letter makes of a line; a table, as it is asked for every line.
constexpr std::array<LineFit, 256> fitOfType = [] {
    std::array<LineFit, 256> fits{};
    fits.fill(LineFit::none);
    for (const char type : std::string_view("-dlhpcbs"))
        fits[static_cast<unsigned char>(type)] = LineFit::member;
    for (const char type : std::string_view("VMNLK?"))
        fits[static_cast<unsigned char>(type)] = LineFit::record;
    return fits;
}();

// Ten characters, or eleven where GNU tar or bsdtar mark extended attributes or access lists.
bool hasModeLength(std::string_view word)
{
    return word.size() == 10 ||
           (word.size() == 11 && std::string_view("+.*@").find(word[10]) != std::string_view::npos);
}

// Digits only, and no more than a block number can have.
bool wholeBlockNumber(std::string_view word, std::uint64_t &block)
{
    if (word.empty() || word.size() > 19)
        return false;
    std::uint64_t value = 0;
    for (const char c : word) {
        const unsigned digit = static_cast<unsigned char>(c) - unsigned{'0'};
        if (digit > 9)
            return false;
        value = value * 10 + digit;
    }
    block = value;
    return true;
}

// The block words of a block-numbered layout: "blk N" or "block N:".
bool readBlockWords(std::string_view line, std::span<const std::size_t> starts, CatalogueLayout layout,
                    std::uint64_t &block)
{
    const std::string_view first = wordAt(line, starts[0]);
    std::string_view number = wordAt(line, starts[1]);
    if (layout == CatalogueLayout::archiverBlockNumbered)
        return first == blockNumberedWord && wholeBlockNumber(number, block);
    if (first != gnuTarBlockWord || !number.ends_with(':'))
        return false;
    number.remove_suffix(1);
    return wholeBlockNumber(number, block);
}

struct NameAndTarget
{
    std::string_view name;
    std::string_view linkTarget;
};

NameAndTarget splitLink(char type, std::string_view nameText)
{
    const std::string_view separator = type == 'l' ? " -> " : type == 'h' ? " link to " : "";
    const std::size_t at = separator.empty() ? std::string_view::npos : nameText.find(separator);
    if (at == std::string_view::npos)
        return {nameText, {}};
    return {nameText.substr(0, at), nameText.substr(at + separator.size())};
}

bool isPermissionCharacter(char c)
{
    return std::string_view("-rwxsStT").find(c) != std::string_view::npos;
}

// The mode word of a split member or record line: a type and nine permission characters; and the
// word after it as GNU tar ("owner/group") or bsdtar (the count of links) write it.
bool hasPermissions(std::string_view line, CatalogueLayout layout)
{
    std::array<std::size_t, mostWords> starts{};
    const std::size_t modeWord = shapeOf(layout).modeWord();
    if (findWordStarts(line, std::span(starts).first(modeWord + 2)) < modeWord + 2)
        return false;
    const std::string_view mode = wordAt(line, starts[modeWord]);
    for (std::size_t i = 1; i < 10; ++i)
        if (!isPermissionCharacter(mode[i]))
            return false;
    if (layout == CatalogueLayout::gnuTar || layout == CatalogueLayout::gnuTarBlockNumbered)
        return wordAt(line, starts[modeWord + 1]).find('/') != std::string_view::npos; // owner/group
    std::uint64_t links = 0;
    return layout != CatalogueLayout::bsdtar || wholeBlockNumber(wordAt(line, starts[modeWord + 1]), links);
}

bool isLineOfLayout(std::string_view line, CatalogueLayout layout)
{
    const ListingLine split = splitListingLine(line, layout);
    if (split.fit == LineFit::none || split.sizeWord.empty() || !hasPermissions(line, layout))
        return false;
    return listingEntryDetails(split, layout, 0).modified != unknownModified;
}

// Word i of the line, which is not the last word found: it ends where the separators before the next
// one begin, found from there backwards in a step or two rather than over the whole word.
template <std::size_t count>
std::string_view innerWord(std::string_view text, const std::array<std::size_t, count> &starts, std::size_t i)
{
    std::size_t end = starts[i + 1];
    while (isListingSeparator(text[end - 1]))
        --end;
    return text.substr(starts[i], end - starts[i]);
}

// The split of one layout, made for each layout so that its word numbers are constants.
template <CatalogueLayout layout>
ListingLine splitLineOf(std::string_view text) noexcept
{
    constexpr LayoutShape shape = shapeOf(layout);
    constexpr std::size_t wordsBeforeName = shape.lastDateWord() + 1;
    constexpr std::size_t wanted = wordsBeforeName + (shape.nameIsAWord ? 1 : 0);
    std::array<std::size_t, wanted> starts;
    const std::size_t found = findWordStarts(text, starts);
    std::uint64_t block = 0;
    if constexpr (shape.blockWords > 0) {
        if (found < shape.blockWords + 1 || !readBlockWords(text, starts, layout, block))
            return {};
        if (layout == CatalogueLayout::gnuTarBlockNumbered && wordAt(text, starts[2]) == gnuTarRecordWord) {
            ListingLine record;
            record.fit = LineFit::record;
            record.block = block;
            return record;
        }
    }
    if (found < wanted)
        return {};
    const std::string_view mode = innerWord(text, starts, shape.modeWord());
    const char type = mode.front();
    const LineFit fit = fitOfType[static_cast<unsigned char>(type)];
    if (fit == LineFit::none || !hasModeLength(mode))
        return {};
    std::string_view leading;
    std::string_view nameText;
    if constexpr (shape.nameIsAWord) {
        leading = text.substr(0, starts[0]);
        nameText = text.substr(starts[wordsBeforeName]);
    } else {
        const std::size_t timeEnd = skipListingWord(text, starts[wordsBeforeName - 1]);
        if (timeEnd + 1 >= text.size())
            return {};
        nameText = text.substr(timeEnd + 1);
    }
    // The line is built whole at the end, so that no field is cleared first only to be set. The time
    // (or bsdtar's year) is the last date word.
    static_assert(shape.dateWordCount == 2 || shape.dateWordCount == 3);
    constexpr std::size_t lastDateWord = shape.lastDateWord();
    const std::string_view lastDate =
        shape.nameIsAWord ? innerWord(text, starts, lastDateWord) : wordAt(text, starts[lastDateWord]);
    const std::string_view firstDate = innerWord(text, starts, shape.sizeWord + 1);
    const std::string_view secondDate =
        shape.dateWordCount == 3 ? innerWord(text, starts, shape.sizeWord + 2) : lastDate;
    const std::string_view thirdDate = shape.dateWordCount == 3 ? lastDate : std::string_view();
    const NameAndTarget split = type == 'l' || type == 'h' ? splitLink(type, nameText) : NameAndTarget{nameText, {}};
    return {fit,
            type,
            block,
            leading,
            nameText,
            split.name,
            split.linkTarget,
            innerWord(text, starts, shape.sizeWord),
            {firstDate, secondDate, thirdDate}};
}

} // namespace

ListingLine splitListingLine(std::string_view text, CatalogueLayout layout) noexcept
{
    switch (layout) {
    case CatalogueLayout::archiverPlain:
        return splitLineOf<CatalogueLayout::archiverPlain>(text);
    case CatalogueLayout::archiverBlockNumbered:
        return splitLineOf<CatalogueLayout::archiverBlockNumbered>(text);
    case CatalogueLayout::gnuTar:
        return splitLineOf<CatalogueLayout::gnuTar>(text);
    case CatalogueLayout::gnuTarBlockNumbered:
        return splitLineOf<CatalogueLayout::gnuTarBlockNumbered>(text);
    case CatalogueLayout::bsdtar:
        break;
    }
    return splitLineOf<CatalogueLayout::bsdtar>(text);
}

// GNU tar's "block N: ** Block of NULs **" or "block N: ** End of File **", whole: the listing of an
// empty archive is nothing else.
bool isGnuTarEndLine(std::string_view line)
{
    std::array<std::size_t, 3> starts{};
    if (splitListingLine(line, CatalogueLayout::gnuTarBlockNumbered).fit != LineFit::record ||
        findWordStarts(line, starts) < starts.size())
        return false;
    const std::string_view rest = line.substr(starts[2]);
    return rest == "** Block of NULs **" || rest == "** End of File **";
}

std::optional<CatalogueLayout> layoutOfLine(std::string_view line) noexcept
{
    if (isGnuTarEndLine(line))
        return CatalogueLayout::gnuTarBlockNumbered;
    for (const CatalogueLayout layout :
         {CatalogueLayout::archiverBlockNumbered, CatalogueLayout::gnuTarBlockNumbered, CatalogueLayout::gnuTar,
          CatalogueLayout::archiverPlain, CatalogueLayout::bsdtar})
        if (isLineOfLayout(line, layout))
            return layout;
    return std::nullopt;
}

std::optional<EntryKind> entryKindOfType(char type) noexcept
{
    switch (type) {
    case '-':
        return EntryKind::regularFile;
    case 'l':
        return EntryKind::symbolicLink;
    case 'h':
        return EntryKind::hardLink;
    case 'p':
        return EntryKind::namedPipe;
    case 'c':
        return EntryKind::characterDevice;
    case 'b':
        return EntryKind::blockDevice;
    case 's':
        return EntryKind::socket;
    default:
        return std::nullopt;
    }
}

EntryDetails listingEntryDetails(const ListingLine &line, CatalogueLayout layout,
                                 WallClockSeconds listedAround) noexcept
{
    EntryDetails details;
    if (layout == CatalogueLayout::bsdtar) {
        details.size = parseSizeWord(line.sizeWord);
        details.modified = parseMonthDayTime(line.dateWords[0], line.dateWords[1], line.dateWords[2], listedAround);
    } else {
        details = parseEntryDetails(line.sizeWord, line.dateWords[0], line.dateWords[1]);
    }
    if (line.type == 'c' || line.type == 'b')
        details.size = 0;
    details.kind = entryKindOfType(line.type).value_or(EntryKind::regularFile);
    return details;
}

std::string_view decodedListingName(std::string_view text, CatalogueLayout layout, std::string &buffer)
{
    if (text.find('\\') == std::string_view::npos)
        return text;
    buffer.assign(text);
    const bool archiver = layout == CatalogueLayout::archiverPlain || layout == CatalogueLayout::archiverBlockNumbered;
    return unquoteName(buffer, archiver ? NameEscapes::archiver : NameEscapes::c) ? std::string_view(buffer) : text;
}
