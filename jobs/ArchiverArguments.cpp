/*
 * Turns the job's settings into separate arguments by appending them in one fixed sequence;
 * nothing is quoted, since each element reaches the archiver whole. Flags count as set when they
 * are not 0, and -p and -pp are tested independently, so both can appear.
 */
#include "jobs/ArchiverArguments.h"

#include <cstdint>

std::vector<std::string> buildArchiverArguments(const Settings &settings, const std::string &catalogueFileName,
                                                const std::string &listFileName, ExistingFiles existingFiles,
                                                const std::string &archiveToName)
{
    std::vector<std::string> arguments;
    if (settings.optionP != 0)
        arguments.emplace_back("-p");
    if (settings.optionPP != 0)
        arguments.emplace_back("-pp");
    if (settings.optionFat != 0)
        arguments.emplace_back("--fat");
    // Buffering is passed on only for a job without a catalogue, even when the setting is on.
    if (settings.optionBuffered != 0 && settings.useCatalogue == 0)
        arguments.emplace_back("--buffered");
    arguments.emplace_back(settings.verbose != 0 ? "-v" : "-E");
    if (settings.blockingFactor != 0) {
        // Only a hand-made settings file holds a negative factor; it is passed on as unsigned.
        arguments.emplace_back("-b");
        // A factor of -1 comes out as 4294967295.
        arguments.push_back(std::to_string(static_cast<std::uint32_t>(settings.blockingFactor)));
    }
    if (!archiveToName.empty()) {
        arguments.emplace_back("-f");
        arguments.push_back(archiveToName);
    }
    if (settings.useCatalogue != 0)
        arguments.push_back("-D" + catalogueFileName);
    // A compare writes no files, so the choice about existing ones is ignored; replace and cancel
    // add no switch either.
    if (settings.compare == 0 && existingFiles == ExistingFiles::keepExisting)
        arguments.emplace_back("--skip-old-files");
    if (settings.compare == 0 && existingFiles == ExistingFiles::keepNewer)
        arguments.emplace_back("--keep-newer-files");
    arguments.emplace_back(settings.compare != 0 ? "-d" : "-x");
    arguments.emplace_back("-T");
    arguments.push_back(listFileName);
    return arguments;
}
