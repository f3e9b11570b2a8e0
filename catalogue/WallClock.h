#pragma once

#include "catalogue/Catalogue.h"

#include <cstdint>
#include <optional>

// A date and time of the proleptic Gregorian calendar, as a clock shows it, and its count of seconds
// from 1970-01-01 00:00 (WallClockSeconds). Pure arithmetic, no time zone: the catalogue keeps the
// time that its lines show and gives the same text back.
struct WallClockTime
{
    std::int64_t year = 1970;
    int month = 1; // 1 to 12
    int day = 1;   // 1 to the month's length
    int hour = 0;
    int minute = 0;
    int second = 0;

    bool operator==(const WallClockTime &) const = default;
};

// The seconds of a valid date and time; nothing for a month, day, hour, minute or second out of range.
// Years are taken between -999,999 and 999,999, well inside the seconds' range.
std::optional<WallClockSeconds> toWallClockSeconds(const WallClockTime &time);

// The date and time that `seconds` count, for any value but unknownModified.
WallClockTime toWallClockTime(WallClockSeconds seconds);

// The local clock's reading of a count of seconds since the epoch; the count itself where the C library
// cannot tell.
WallClockSeconds localWallClockSeconds(std::int64_t secondsSinceEpoch);
