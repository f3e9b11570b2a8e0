#include "tools/tar/ArchiverRun.h"
#include "tools/tar/PendingTemp.h"
#include "tools/tar/Reporter.h"
#include "tools/tar/core/CommandLine.h"

#include <clocale>
#include <cstdlib>

int main(int argc, char **argv)
{
    // Names in pax headers are UTF-8; reading them in a UTF-8 locale passes them on byte for byte.
    std::setlocale(LC_CTYPE, "C.UTF-8");
    const CommandLineResult parsed = parseCommandLine(
        std::span<const char *const>(argv + 1, static_cast<std::size_t>(argc - 1)), std::getenv("TAPE"));
    if (!parsed.options) {
        Reporter reporter(true);
        reporter.message(parsed.error);
        reporter.message(usageText());
        return 2;
    }
    PendingTemp::installSignalHandlers();
    Reporter reporter(parsed.options->mode != TarMode::list);
    return runArchiver(*parsed.options, reporter);
}
