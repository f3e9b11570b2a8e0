#pragma once

#include <QString>

// A line of the program's own for the output list: "Kobrant: " and `text`.
QString progressLine(const QString &text);
// The same with string `stringId` of the resource library.
QString progressLine(int stringId);
// The same, followed directly by `number` as a signed decimal number.
QString progressLine(int stringId, long number);
