/*
 * Splits a signed count of seconds into whole days and a second of the day, and turns the days
 * into a date or back. toWallClockSeconds checks the ranges that daysInMonth and daysFromCivil
 * rely on. localWallClockSeconds sends the C library's local time through the same check, so its
 * result reads as local time and no longer marks an instant.
 */
#include "catalogue/WallClock.h"

#include <algorithm>
#include <ctime>

namespace {

constexpr std::int64_t secondsPerDay = 86400;
constexpr std::int64_t largestYear = 999'999;

// Days from 1970-01-01 to a date and back, counted in eras of 400 years (146,097 days) that begin on
// the first of March, so that a leap day falls at the end of its year.
std::int64_t daysFromCivil(std::int64_t year, int month, int day)
{
    year -= month <= 2 ? 1 : 0;
    // Division truncates toward zero, so a negative year is shifted to round down: year -1 gives
    // era -1 and yearOfEra 399.
    const std::int64_t era = (year >= 0 ? year : year - 399) / 400;
    const std::int64_t yearOfEra = year - era * 400;
    // March is month 0 and February 11: 1 March gives day 0, 1 January day 306.
    const std::int64_t dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const std::int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    return era * 146097 + dayOfEra - 719468;
}

void civilFromDays(std::int64_t days, WallClockTime &time)
{
    days += 719468;
    const std::int64_t era = (days >= 0 ? days : days - 146096) / 146097;
    const std::int64_t dayOfEra = days - era * 146097;
    // Takes the leap days out before dividing by 365. On the era's last day, 146096 - 100 + 4 - 1
    // = 145999 gives year 399; without the last term it would be 400.
    const std::int64_t yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const std::int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const std::int64_t monthFromMarch = (5 * dayOfYear + 2) / 153;
    time.day = static_cast<int>(dayOfYear - (153 * monthFromMarch + 2) / 5 + 1);
    time.month = static_cast<int>(monthFromMarch < 10 ? monthFromMarch + 3 : monthFromMarch - 9);
    time.year = yearOfEra + era * 400 + (time.month <= 2 ? 1 : 0);
}

bool isLeapYear(std::int64_t year)
{
    return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
}

int daysInMonth(std::int64_t year, int month)
{
    static constexpr int lengths[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && isLeapYear(year) ? 29 : lengths[month - 1];
}

} // namespace

std::optional<WallClockSeconds> toWallClockSeconds(const WallClockTime &time)
{
    // The month is tested before daysInMonth uses it as an index.
    if (time.year < -largestYear || time.year > largestYear || time.month < 1 || time.month > 12 || time.day < 1 ||
        time.day > daysInMonth(time.year, time.month) || time.hour < 0 || time.hour > 23 || time.minute < 0 ||
        time.minute > 59 || time.second < 0 || time.second > 59)
        return std::nullopt;
    return daysFromCivil(time.year, time.month, time.day) * secondsPerDay + time.hour * 3600 + time.minute * 60 +
           time.second;
}

WallClockTime toWallClockTime(WallClockSeconds seconds)
{
    std::int64_t days = seconds / secondsPerDay;
    std::int64_t secondOfDay = seconds % secondsPerDay;
    // Times before 1970 leave a negative remainder: -1 becomes day -1, second 86399, which is
    // 1969-12-31 23:59:59.
    if (secondOfDay < 0) {
        secondOfDay += secondsPerDay;
        --days;
    }
    WallClockTime time;
    civilFromDays(days, time);
    time.hour = static_cast<int>(secondOfDay / 3600);
    time.minute = static_cast<int>(secondOfDay / 60 % 60);
    time.second = static_cast<int>(secondOfDay % 60);
    return time;
}

WallClockSeconds localWallClockSeconds(std::int64_t secondsSinceEpoch)
{
    const std::time_t clock = static_cast<std::time_t>(secondsSinceEpoch);
    std::tm local{};
    if (localtime_r(&clock, &local) == nullptr)
        return secondsSinceEpoch;
    // A leap second, 60, is held at 59, since toWallClockSeconds would refuse it.
    const WallClockTime time{local.tm_year + 1900LL, local.tm_mon + 1, local.tm_mday,
                             local.tm_hour,          local.tm_min,     std::min(local.tm_sec, 59)};
    return toWallClockSeconds(time).value_or(secondsSinceEpoch);
}
