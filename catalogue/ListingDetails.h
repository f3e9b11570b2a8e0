#pragma once

#include "catalogue/Catalogue.h"

#include <string_view>

// Reads the size and the modification time of a catalogue line, the three words before its name:
// "1234 2024-01-01 12:00". The size is a decimal count of bytes. The date and time are the clock of
// the machine that wrote the catalogue, "YYYY-MM-DD" followed by "HH:MM" or "HH:MM:SS"; for a year
// that has no four digits the archiver writes the seconds since the epoch instead of the date,
// followed by "00:00", which is read in the local time zone. Either field, missing or damaged, is
// unknown; it never costs the line its entry.
EntryDetails parseEntryDetails(std::string_view sizeWord, std::string_view dateWord, std::string_view timeWord);
