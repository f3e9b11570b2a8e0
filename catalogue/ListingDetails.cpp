#include "catalogue/ListingDetails.h"

#include "catalogue/WallClock.h"

#include <charconv>
#include <ctime>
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
    const std::time_t clock = static_cast<std::time_t>(*seconds);
    std::tm local{};
    if (localtime_r(&clock, &local) == nullptr)
        return *seconds;
    const WallClockTime time{local.tm_year + 1900LL, local.tm_mon + 1, local.tm_mday,
                             local.tm_hour,          local.tm_min,     std::min(local.tm_sec, 59)};
    return toWallClockSeconds(time).value_or(*seconds);
}

} // namespace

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
