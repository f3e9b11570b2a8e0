#include "jobs/ProgressLine.h"

#include "platform/IResourceLibrary.h"

QString progressLine(int stringId)
{
    return QStringLiteral("Kobrant: ") + IResourceLibrary::loadString(stringId);
}

QString progressLine(int stringId, long number)
{
    return progressLine(stringId) + QString::number(number);
}
