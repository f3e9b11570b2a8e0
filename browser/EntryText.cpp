/*
 * Turns the raw values of catalogue entries into text for the user: names, sizes, kinds and times.
 * Names are the delicate part, as they are bytes that need not be valid UTF-8: displayedName
 * decodes them one sequence at a time and writes what would be invisible or misleading as an
 * escape. Sizes and times come in a short form, which is empty for an unknown value, and an exact
 * form, which says in words that it is unknown. The functions keep no state between calls.
 */
#include "browser/EntryText.h"

#include "catalogue/NameEscape.h"
#include "catalogue/WallClock.h"
#include "platform/IResourceLibrary.h"

#include <QChar>
#include <QLocale>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>

namespace {

constexpr int bytesString = 512;
// readableSize adds the index of the unit to this id, so the four strings 513 to 516 must stay
// together and in this order.
constexpr int firstUnitString = 513; // KB, then MB, GB and TB
constexpr int symbolicLinkString = 517;
constexpr int symbolicLinkToString = 518;
constexpr int hardLinkString = 519;
constexpr int hardLinkToString = 520;
constexpr int namedPipeString = 521;
constexpr int characterDeviceString = 522;
constexpr int blockDeviceString = 523;
constexpr int socketString = 524;
constexpr int sizeUnknownString = 525;
constexpr int oneByteString = 526;
constexpr int manyBytesString = 527;
constexpr int timeUnknownString = 528;

// "YYYY-MM-DD HH:MM", with ":SS" when asked for; a year of more than four digits is written whole.
QString wallClockText(WallClockSeconds modified, bool withSeconds)
{
    const WallClockTime time = toWallClockTime(modified);
    char text[48];
    if (withSeconds)
        std::snprintf(text, sizeof text, "%04lld-%02d-%02d %02d:%02d:%02d", static_cast<long long>(time.year),
                      time.month, time.day, time.hour, time.minute, time.second);
    else
        std::snprintf(text, sizeof text, "%04lld-%02d-%02d %02d:%02d", static_cast<long long>(time.year), time.month,
                      time.day, time.hour, time.minute);
    return QString::fromLatin1(text);
}

// A code point of valid UTF-8 and the bytes it takes; a length of 0 where the bytes are no valid
// sequence: a stray continuation byte, an overlong form, a surrogate, beyond U+10FFFF, cut short.
struct Utf8Sequence
{
    char32_t codePoint;
    std::size_t length;
};

// Needs at least one byte, as the lead byte is read unchecked. The lead gives the length and the
// top bits, and each byte after it adds six more: E2 82 AC starts with 2, becomes 0x82 and ends as
// 0x20AC, the euro sign.
Utf8Sequence utf8SequenceAt(std::string_view bytes)
{
    constexpr Utf8Sequence invalid{0, 0};
    const auto lead = static_cast<unsigned char>(bytes[0]);
    std::size_t length = 0;
    char32_t codePoint = 0;
    // The lowest code point that needs this length; anything below it is an overlong form.
    char32_t smallest = 0;
    if (lead < 0x80)
        return {lead, 1};
    // C0 and C1 are left out because they could only begin overlong forms of ASCII characters.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        codePoint = lead & 0x1Fu;
        smallest = 0x80;
    } else if ((lead & 0xF0u) == 0xE0u) {
        length = 3;
        codePoint = lead & 0x0Fu;
        smallest = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        codePoint = lead & 0x07u;
        smallest = 0x10000;
    } else {
        return invalid;
    }
    if (bytes.size() < length)
        return invalid;
    for (std::size_t index = 1; index < length; ++index) {
        const auto next = static_cast<unsigned char>(bytes[index]);
        if ((next & 0xC0u) != 0x80u)
            return invalid;
        codePoint = (codePoint << 6) | (next & 0x3Fu);
    }
    // Catches what the lead byte alone does not show: E0 80 80 decodes to 0, below 0x800; ED A0 80
    // to the surrogate 0xD800; F4 90 80 80 to 0x110000, past the last code point.
    if (codePoint < smallest || codePoint > 0x10FFFF || (codePoint >= 0xD800 && codePoint <= 0xDFFF))
        return invalid;
    return {codePoint, length};
}

// Whether a character beyond ASCII would not show as a glyph of its own, or would change how the
// text around it shows.
bool showsNoGlyph(char32_t codePoint)
{
    // Format characters include the right-to-left override U+202E, which could make a name read as
    // another one. The spaces here are those beyond ASCII, such as the no-break space;
    // displayedName deals with the plain space itself.
    switch (QChar::category(codePoint)) {
    case QChar::Other_Control:
    case QChar::Other_Format:
    case QChar::Other_Surrogate:
    case QChar::Other_PrivateUse:
    case QChar::Other_NotAssigned:
    case QChar::Separator_Space:
    case QChar::Separator_Line:
    case QChar::Separator_Paragraph:
        return true;
    default:
        return false;
    }
}

void appendHex(std::string &out, const char *prefix, std::uint32_t value, int digits)
{
    char text[16];
    // The digits are a minimum, filled up with zeros: value 7 with two digits gives "07". The
    // longest result, a prefix of two characters and eight digits, fits the buffer.
    std::snprintf(text, sizeof text, "%s%0*x", prefix, digits, value);
    out.append(text);
}

bool isPlainAscii(unsigned char c)
{
    // The backslash is not plain because it begins the escapes; shown bare, a name that really
    // contains "\x41" could not be told from an escaped byte.
    return c >= 0x20 && c < 0x7F && c != '\\';
}

} // namespace

QString displayedName(std::string_view name)
{
    // Most names are plain ASCII, shown as they are without a copy of their own.
    if (std::ranges::all_of(name, [](char c) { return isPlainAscii(static_cast<unsigned char>(c)); }) &&
        !name.starts_with(' ') && !name.ends_with(' '))
        return QString::fromLatin1(name.data(), static_cast<qsizetype>(name.size()));
    std::string shown;
    for (std::size_t position = 0; position < name.size();) {
        const Utf8Sequence sequence = utf8SequenceAt(name.substr(position));
        // An invalid sequence has length 0 but still takes one byte, so the loop moves on and
        // decoding starts afresh at the next byte. A name cut off after E2 82 ends in "\xe2\x82".
        const std::string_view bytes = name.substr(position, std::max<std::size_t>(sequence.length, 1));
        // Only the very first and last byte count as an end: of two spaces that close a name, just
        // the last is escaped, which is enough to make both visible.
        const bool atAnEnd = position == 0 || position + 1 == name.size();
        if (sequence.length == 0)
            appendHex(shown, "\\x", static_cast<unsigned char>(bytes[0]), 2);
        else if (bytes == " " && atAnEnd)
            appendEscapedWord(shown, bytes);
        else if (sequence.length == 1 && !isPlainAscii(static_cast<unsigned char>(bytes[0])))
            appendEscapedName(shown, bytes);
        else if (sequence.length > 1 && showsNoGlyph(sequence.codePoint))
            appendHex(shown, sequence.codePoint > 0xFFFF ? "\\U" : "\\u", sequence.codePoint,
                      sequence.codePoint > 0xFFFF ? 8 : 4);
        else
            shown.append(bytes);
        position += bytes.size();
    }
    // The bytes kept as they are were checked as valid UTF-8 and the invalid ones are now ASCII
    // escapes, so this conversion loses nothing of the name.
    return QString::fromUtf8(shown.data(), static_cast<qsizetype>(shown.size()));
}

QString withThousandsSeparators(std::uint64_t value)
{
    return IResourceLibrary::locale().toString(static_cast<qulonglong>(value));
}

QString readableSize(std::uint64_t size)
{
    if (size == unknownSize)
        return {};
    if (size < 1000)
        return IResourceLibrary::loadString(bytesString).arg(size);
    constexpr std::size_t unitCount = 4;
    double value = static_cast<double>(size) / 1000.0;
    std::size_t unit = 0;
    // A value that rounds to 1,000.0 of a unit reads as 1.0 of the next one.
    while (unit + 1 < unitCount && std::round(value * 10.0) >= 10000.0) {
        // 999,960 bytes are 999.96 KB, which rounds to 1,000.0, so they read as 1.0 MB; 999,940
        // bytes stay 999.9 KB.
        value /= 1000.0;
        ++unit;
    }
    QLocale decimals = IResourceLibrary::locale();
    // Only the last unit can reach 1,000 and more, as there is none to go on to; such a value is
    // written without separators, like 1234.0.
    decimals.setNumberOptions(QLocale::OmitGroupSeparator);
    return IResourceLibrary::loadString(firstUnitString + static_cast<int>(unit)).arg(decimals.toString(value, 'f', 1));
}

QString entryKindText(EntryKind kind, const std::string *linkTarget)
{
    // Only a null pointer means that no target is known; an empty target still selects the string
    // with a place for it.
    const auto withTarget = [linkTarget](int alone, int toTarget) {
        return linkTarget != nullptr ? IResourceLibrary::loadString(toTarget).arg(displayedName(*linkTarget))
                                     : IResourceLibrary::loadString(alone);
    };
    switch (kind) {
    case EntryKind::regularFile:
        // A regular file is the ordinary case and gets no text, by way of the empty return at the
        // end.
        break;
    case EntryKind::symbolicLink:
        return withTarget(symbolicLinkString, symbolicLinkToString);
    case EntryKind::hardLink:
        return withTarget(hardLinkString, hardLinkToString);
    case EntryKind::namedPipe:
        return IResourceLibrary::loadString(namedPipeString);
    case EntryKind::characterDevice:
        return IResourceLibrary::loadString(characterDeviceString);
    case EntryKind::blockDevice:
        return IResourceLibrary::loadString(blockDeviceString);
    case EntryKind::socket:
        return IResourceLibrary::loadString(socketString);
    }
    return {};
}

QString exactSize(std::uint64_t size)
{
    if (size == unknownSize)
        return IResourceLibrary::loadString(sizeUnknownString);
    // Just the value 1 takes the singular string; 0 goes with the plural.
    return size == 1 ? IResourceLibrary::loadString(oneByteString)
                     : IResourceLibrary::loadString(manyBytesString).arg(withThousandsSeparators(size));
}

QString modifiedText(WallClockSeconds modified)
{
    return modified == unknownModified ? QString() : wallClockText(modified, false);
}

QString exactModifiedText(WallClockSeconds modified)
{
    return modified == unknownModified ? IResourceLibrary::loadString(timeUnknownString)
                                       : wallClockText(modified, true);
}
