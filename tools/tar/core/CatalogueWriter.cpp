/*
 * Writes a member as one line of words separated by single spaces: an optional block number, mode,
 * owner, group, size or device numbers, time and name. appendLine puts the line together at the
 * end of the caller's string, so many lines can share one buffer. The writer remembers the text of
 * the last minute it converted, so neighbouring members with the same minute need one conversion.
 * That cache has no lock, so one writer must not be used from two threads at once.
 */
#include "tools/tar/core/CatalogueWriter.h"

#include "catalogue/NameEscape.h"
#include "catalogue/NameOrder.h"

#include <charconv>
#include <ctime>

namespace {

void appendNumber(std::string &out, std::uint64_t value)
{
    // The largest value has 20 digits, so to_chars cannot run out of room.
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    out.append(digits, end);
}

void appendSigned(std::string &out, std::int64_t value)
{
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    out.append(digits, end);
}

// An owner or group word: never empty, never holding a separator.
void appendOwnerWord(std::string &out, const std::string &word)
{
    if (word.empty())
        out.push_back('?');
    else
        appendEscapedWord(out, word);
}

void appendTwoDigits(std::string &out, int value)
{
    out.push_back(static_cast<char>('0' + value / 10 % 10));
    out.push_back(static_cast<char>('0' + value % 10));
}

std::int64_t floorMinute(std::int64_t seconds)
{
    // Division truncates toward zero, so negative times need a step down: -1 gives 0 with
    // remainder -1 and becomes minute -1, while -60 gives -1 with no remainder and stays.
    std::int64_t minute = seconds / 60;
    if (seconds % 60 < 0)
        --minute;
    return minute;
}

// "YYYY-MM-DD HH:MM" in local time, or empty when the year has no four digits.
std::string localMinute(std::int64_t minute)
{
    // Minutes of the years 0 to 9999 in UTC, with a margin of two days for any time zone.
    constexpr std::int64_t firstMinute = -62167219200 / 60 - 2880;
    constexpr std::int64_t lastMinute = 253402300800 / 60 + 2880;
    // This also keeps the multiplication by 60 from overflowing.
    if (minute < firstMinute || minute > lastMinute)
        return {};
    const std::time_t seconds = static_cast<std::time_t>(minute * 60);
    std::tm local{};
    if (localtime_r(&seconds, &local) == nullptr)
        return {};
    const long year = local.tm_year + 1900L;
    // The margin lets through times just outside the four-digit years, which are caught here once
    // the local year is known.
    if (year < 0 || year > 9999)
        return {};
    std::string text;
    // 1987 is written as 19 and then 87.
    appendTwoDigits(text, static_cast<int>(year / 100));
    appendTwoDigits(text, static_cast<int>(year % 100));
    text.push_back('-');
    appendTwoDigits(text, local.tm_mon + 1);
    text.push_back('-');
    appendTwoDigits(text, local.tm_mday);
    text.push_back(' ');
    appendTwoDigits(text, local.tm_hour);
    text.push_back(':');
    appendTwoDigits(text, local.tm_min);
    return text;
}

} // namespace

std::string modeWord(char type, unsigned permissions)
{
    std::string word(10, '-');
    word[0] = type;
    const char letters[] = "rwx";
    // Bit 0 is the owner's read permission and bit 8 the others' execute permission: 0644 gives
    // "rw-r--r--" after the type.
    for (int bit = 0; bit < 9; ++bit)
        if (permissions & (0400u >> bit))
            word[1 + bit] = letters[bit % 3];
    const auto special = [&](unsigned flag, int position, char on) {
        // Runs after the loop because it reads the execute letter already there: 04755 gives
        // "rws", while 04644, without execute, gives "rwS".
        if (permissions & flag)
            word[position] = word[position] == 'x' ? on : toAsciiUpper(on);
    };
    special(04000, 3, 's');
    special(02000, 6, 's');
    special(01000, 9, 't');
    return word;
}

void CatalogueWriter::appendTime(std::string &out, std::int64_t modified)
{
    // Time zones change their offset on whole minutes, so one minute always reads the same.
    const std::int64_t minute = floorMinute(modified);
    // A time outside the calendar leaves the cache empty, so it is tried again for the next
    // member.
    if (cachedTime.empty() || minute != cachedMinute) {
        cachedTime = localMinute(minute);
        cachedMinute = minute;
    }
    // In UTC, 253402300800 is the first second of the year 10000 and comes out as "253402300800
    // 00:00".
    if (!cachedTime.empty()) {
        out += cachedTime;
    } else {
        // Outside the calendar's four-digit years: the seconds themselves, still as two words.
        appendSigned(out, modified);
        out += " 00:00";
    }
}

void CatalogueWriter::appendLine(std::string &out, const ListedMember &member, std::optional<std::uint64_t> block)
{
    if (block) {
        out += "blk ";
        appendNumber(out, *block);
        out.push_back(' ');
    }
    out += modeWord(member.type, member.permissions);
    out += " 1 ";
    appendOwnerWord(out, member.owner);
    out.push_back(' ');
    appendOwnerWord(out, member.group);
    out.push_back(' ');
    // Devices show a pair in place of the size, such as "8,1", with no space so that it stays one
    // word.
    if (member.type == 'c' || member.type == 'b') {
        appendNumber(out, member.deviceMajor);
        out.push_back(',');
        appendNumber(out, member.deviceMinor);
    } else {
        appendNumber(out, member.size);
    }
    out.push_back(' ');
    appendTime(out, member.modified);
    out.push_back(' ');
    appendEscapedName(out, member.name);
    // Both "d" and "d/" come out as "d/", and an empty directory name as "/".
    if (member.type == 'd' && (member.name.empty() || member.name.back() != '/'))
        out.push_back('/');
    if (member.type == 'l') {
        out += " -> ";
        appendEscapedName(out, member.linkTarget);
    } else if (member.type == 'h') {
        out += " link to ";
        appendEscapedName(out, member.linkTarget);
    }
    out += "\r\n";
}
