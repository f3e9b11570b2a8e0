#pragma once

#include <optional>
#include <span>
#include <string>
#include <vector>

enum class TarMode { extract, compare, list };

// What one run of the archiver is asked to do.
struct TarOptions
{
    TarMode mode = TarMode::extract;
    bool verbose = false;                 // -v; -E or neither: only errors and differences
    bool restorePermissions = false;      // -p
    bool restoreOwners = false;           // -pp
    bool fatNames = false;                // --fat
    bool buffered = false;                // --buffered
    bool blockNumbers = false;            // -R with -t
    unsigned recordBlocks = 20;           // -b: 512-byte blocks per record
    std::string archive;                  // -f, else $TAPE, else /dev/nst0
    std::optional<std::string> catalogue; // -D
    std::optional<std::string> listFile;  // -T
    std::vector<std::string> names;       // names given as arguments
};

struct CommandLineResult
{
    std::optional<TarOptions> options; // empty when the arguments are wrong
    std::string error;                 // why, when they are
};

inline constexpr unsigned maxRecordBlocks = 8192;
inline constexpr unsigned defaultRecordBlocks = 20;

// Parses the arguments after the program name. tape is the value of $TAPE, or null when unset.
CommandLineResult parseCommandLine(std::span<const char *const> arguments, const char *tape);

// One line that names the arguments, for error messages.
const char *usageText();
