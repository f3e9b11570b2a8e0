/*
 * Writes the companion programs as shell scripts and reads back the traces they leave. The scripts
 * and the queries share only files below `root`: "archiver-ran" exists once a marked archiver has
 * run, and "rewinds" gains one line per tape run.
 */
#include "tests/support/JobStandIns.h"

#include "platform/IResourceLibrary.h"
#include "tests/support/StandInProgram.h"

#include <algorithm>

namespace fs = std::filesystem;

void JobStandIns::placeArchiver(const std::string &script, fs::perms permissions) const
{
    writeStandInProgram(root / "program" / "TAR.EXE", script, permissions);
}

void JobStandIns::placeTapeUtility(const std::string &more) const
{
    // The count comes last, so an `exit` in `more` leaves that run uncounted.
    writeStandInProgram(root / "program" / "TAPE.EXE", more + "\necho rewind >> '" + (root / "rewinds").string() + "'");
}

std::string JobStandIns::markRun(const std::string &more) const
{
    return "touch '" + (root / "archiver-ran").string() + "'\n" + more;
}

bool JobStandIns::archiverRan() const
{
    return fs::exists(root / "archiver-ran");
}

int JobStandIns::rewindCount() const
{
    const std::string text = readFile(root / "rewinds");
    // No "rewinds" file reads as empty text, which gives 0.
    return static_cast<int>(std::count(text.begin(), text.end(), '\n'));
}

QString kobrantLine(int stringId)
{
    return QStringLiteral("Kobrant: ") + IResourceLibrary::loadString(stringId);
}

QString kobrantLine(int stringId, int number)
{
    return kobrantLine(stringId) + QString::number(number);
}
