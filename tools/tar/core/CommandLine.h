#pragma once

#include <optional>
#include <span>
#include <string>
#include <vector>

enum class TarMode { extract, compare, list };

// What an extraction does with a file that is already where a member goes.
enum class ExistingFilePolicy {
    replace,   // the member replaces it
    skipOld,   // --skip-old-files: it stays, and the member is skipped
    keepNewer, // --keep-newer-files: it stays when it is not older than the member
};

// What one run of the archiver is asked to do.
struct TarOptions
{
    TarMode mode = TarMode::extract;
    bool verbose = false;            // -v; -E or neither: only errors and differences
    bool restorePermissions = false; // -p
    bool restoreOwners = false;      // -pp
    bool fatNames = false;           // --fat
    bool buffered = false;           // --buffered
    ExistingFilePolicy existingFiles = ExistingFilePolicy::replace;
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
