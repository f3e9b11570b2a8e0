#include "catalogue/ListingDetails.h"

#include "catalogue/WallClock.h"

#include <charconv>
#include <optional>

namespace {

// A number that fills the whole text: digits only, a minus sign in front where allowed.
template <typename Number>
std::optional<Number> wholeNumber(std::string_view text)
{
    Number value{};
    if (text.empty() || text.front() == '+')
        return std::nullopt;
    const auto [end, failure] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (failure != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

// The value of the `width` digits at `position`, or -1 when one of them is no digit. The caller has
// checked the text's length. Runs for every line, hence no std::optional.
int digitsAt(std::string_view text, std::size_t position, std::size_t width)
{
    int value = 0;
    for (std::size_t i = position; i < position + width; ++i) {
        const unsigned digit = static_cast<unsigned char>(text[i]) - unsigned{'0'};
        if (digit > 9)
            return -1;
        value = value * 10 + static_cast<int>(digit);
    }
    return value;
}

std::uint64_t parseSize(std::string_view word)
{
    const std::optional<std::uint64_t> size = wholeNumber<std::uint64_t>(word);
    return size && *size != unknownSize ? *size : unknownSize;
}

// "HH:MM" or "HH:MM:SS" into `time`.
bool parseTimeOfDay(std::string_view word, WallClockTime &time)
{
    const bool withSeconds = word.size() == 8;
    if ((word.size() != 5 && !withSeconds) || word[2] != ':' || (withSeconds && word[5] != ':'))
        return false;
    time.hour = digitsAt(word, 0, 2);
    time.minute = digitsAt(word, 3, 2);
    time.second = withSeconds ? digitsAt(word, 6, 2) : 0;
    return time.hour >= 0 && time.minute >= 0 && time.second >= 0;
}

// "YYYY-MM-DD" and a time of day; toWallClockSeconds rejects what lies out of range.
std::optional<WallClockSeconds> parseCalendarDate(std::string_view dateWord, std::string_view timeWord)
{
    if (dateWord.size() != 10 || dateWord[4] != '-' || dateWord[7] != '-')
        return std::nullopt;
    WallClockTime time;
    time.year = digitsAt(dateWord, 0, 4);
    time.month = digitsAt(dateWord, 5, 2);
    time.day = digitsAt(dateWord, 8, 2);
    if (time.year < 0 || !parseTimeOfDay(timeWord, time))
        return std::nullopt;
    return toWallClockSeconds(time);
}

// Seconds since the epoch, as the local clock shows them; as UTC where the C library cannot tell.
std::optional<WallClockSeconds> parseEpochSeconds(std::string_view dateWord, std::string_view timeWord)
{
    const std::optional<std::int64_t> seconds = wholeNumber<std::int64_t>(dateWord);
    if (!seconds || timeWord != "00:00" || *seconds <= unknownModified || *seconds > latestModified)
        return std::nullopt;
    return localWallClockSeconds(*seconds);
}

// 1 to 12 for "Jan" to "Dec", 0 for any other word.
int monthOfAbbreviation(std::string_view word)
{
    static constexpr std::string_view months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                  "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    for (int month = 0; month < 12; ++month)
        if (word == months[month])
            return month + 1;
    return 0;
}

// Of the years around the listing's, the one whose date lies nearest to it; there is always one for a
// valid day, as the 29th of February comes every four years at the most distant.
std::optional<WallClockSeconds> nearestYear(WallClockTime time, WallClockSeconds listedAround)
{
    const auto distance = [listedAround](WallClockSeconds seconds) {
        return seconds > listedAround ? seconds - listedAround : listedAround - seconds;
    };
    const std::int64_t listedYear = toWallClockTime(listedAround).year;
    std::optional<WallClockSeconds> nearest;
    for (std::int64_t year = listedYear - 4; year <= listedYear + 4; ++year) {
        time.year = year;
        const std::optional<WallClockSeconds> candidate = toWallClockSeconds(time);
        if (candidate && (!nearest || distance(*candidate) < distance(*nearest)))
            nearest = candidate;
    }
    return nearest;
}

} // namespace

std::uint64_t parseSizeWord(std::string_view word)
{
    return parseSize(word);
}

WallClockSeconds parseMonthDayTime(std::string_view monthWord, std::string_view dayWord,
                                   std::string_view timeOrYearWord, WallClockSeconds listedAround)
{
    WallClockTime time;
    time.month = monthOfAbbreviation(monthWord);
    const std::optional<int> day = dayWord.size() <= 2 ? wholeNumber<int>(dayWord) : std::nullopt;
    if (time.month == 0 || !day)
        return unknownModified;
    time.day = *day;
    if (parseTimeOfDay(timeOrYearWord, time))
        return nearestYear(time, listedAround).value_or(unknownModified);
    const std::optional<std::int64_t> year =
        timeOrYearWord.size() <= 6 ? wholeNumber<std::int64_t>(timeOrYearWord) : std::nullopt;
    if (!year)
        return unknownModified;
    time = WallClockTime{*year, time.month, time.day};
    return toWallClockSeconds(time).value_or(unknownModified);
}

EntryDetails parseEntryDetails(std::string_view sizeWord, std::string_view dateWord, std::string_view timeWord)
{
    EntryDetails details;
    details.size = parseSize(sizeWord);
    std::optional<WallClockSeconds> modified = parseCalendarDate(dateWord, timeWord);
    if (!modified)
        modified = parseEpochSeconds(dateWord, timeWord);
    details.modified = modified.value_or(unknownModified);
    return details;
}
