/*
 * Builds the program's own output lines, each overload resting on the one before, so the prefix is
 * set once.
 */
#include "jobs/ProgressLine.h"

#include "platform/IResourceLibrary.h"

QString progressLine(const QString &text)
{
    return QStringLiteral("Kobrant: ") + text;
}

QString progressLine(int stringId)
{
    return progressLine(IResourceLibrary::loadString(stringId));
}

QString progressLine(int stringId, long number)
{
    return progressLine(stringId) + QString::number(number);
}
