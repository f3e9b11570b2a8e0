#pragma once

#include <cstdint>
#include <string>

// The archiver options and the two remembered paths. One program-wide record, `settings`,
// lives for the whole process; Kobrant.ini keeps it across runs (SettingsStore.h).
// The on/off fields count as set for any value other than 0, as a hand-made file may hold 2.
struct Settings
{
    std::int32_t useCatalogue = 1;   // pass the catalogue file with -D
    std::int32_t optionP = 1;        // -p
    std::int32_t optionPP = 1;       // -pp
    std::int32_t verbose = 1;        // -v when set, -E when clear
    std::int32_t compare = 0;        // -d when set, -x when clear
    std::int32_t rewindTape = 1;     // rewind the tape after each job
    std::int32_t optionFat = 0;      // --fat
    std::int32_t optionBuffered = 0; // --buffered, only while useCatalogue is clear
    std::int32_t blockingFactor = 0; // -b N when not 0
    std::string catalogueMask = "/*.dir";
    std::string workingDirectory = "/";

    bool operator==(const Settings &) const = default;
};

extern Settings settings;
