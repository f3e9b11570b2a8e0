// TAPE.EXE REWIND: rewinds the tape device named by the environment variable TAPE (default
// /dev/nst0). Ends with 0 when the tape is rewound or TAPE names a regular file, which has
// nothing to rewind; 1 when the device cannot be opened or refuses; 2 for any other command line.
// Its lines end in CR LF, as the archiver's do.

#include "platform/system/ErrorText.h"
#include "platform/system/UniqueFd.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/ioctl.h>
#include <sys/mtio.h>
#include <sys/stat.h>

namespace {

constexpr int rewound = 0;
constexpr int deviceFailed = 1;
constexpr int badCommandLine = 2;

void writeLine(const std::string &text)
{
    std::fputs((text + "\r\n").c_str(), stderr);
}

int fail(const std::string &what, const char *device, int error)
{
    writeLine("TAPE.EXE: " + failureText(what + " " + device, error));
    return deviceFailed;
}

const char *tapeDevice()
{
    const char *device = std::getenv("TAPE");
    return device != nullptr && *device != '\0' ? device : "/dev/nst0";
}

int rewind(const char *device)
{
    // Without O_NONBLOCK the tape driver would wait for a medium to be loaded.
    const UniqueFd tape(open(device, O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    if (!tape.valid())
        return fail("cannot open", device, errno);
    struct stat status;
    if (fstat(tape.get(), &status) == 0 && S_ISREG(status.st_mode))
        return rewound;
    mtop operation{};
    operation.mt_op = MTREW;
    operation.mt_count = 1;
    return ioctl(tape.get(), MTIOCTOP, &operation) == 0 ? rewound : fail("cannot rewind", device, errno);
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 2 || std::strcmp(argv[1], "REWIND") != 0) {
        writeLine("Usage: TAPE.EXE REWIND");
        writeLine("Rewinds the tape device named by the environment variable TAPE (default /dev/nst0).");
        return badCommandLine;
    }
    return rewind(tapeDevice());
}
