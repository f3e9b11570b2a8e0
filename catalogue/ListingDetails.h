#pragma once

#include "catalogue/Catalogue.h"

#include <cstdint>
#include <string_view>

// Reads the size and the modification time of a catalogue line, the three words before its name:
// "1234 2024-01-01 12:00". The size is a decimal count of bytes. The date and time are the clock of
// the machine that wrote the catalogue, "YYYY-MM-DD" followed by "HH:MM" or "HH:MM:SS"; for a year
// that has no four digits the archiver writes the seconds since the epoch instead of the date,
// followed by "00:00", which is read in the local time zone. Either field, missing or damaged, is
// unknown; it never costs the line its entry.
EntryDetails parseEntryDetails(std::string_view sizeWord, std::string_view dateWord, std::string_view timeWord);

// A size word: a decimal count of bytes, unknownSize when it is none.
std::uint64_t parseSizeWord(std::string_view sizeWord);

// The time of bsdtar's three date words: an English month abbreviation ("Jan" to "Dec", as the C
// locale writes them), the day of the month, and "HH:MM" or the year. Without the year, the year is the
// one that puts the time nearest to `listedAround`. unknownModified when a word is damaged.
WallClockSeconds parseMonthDayTime(std::string_view monthWord, std::string_view dayWord,
                                   std::string_view timeOrYearWord, WallClockSeconds listedAround);
