#pragma once

#include <QString>

#include <functional>
#include <string_view>

// How a list box shows one of its lines: as it is, greyed as an aside of lesser weight, or marked
// as a warning or an error, with the words that say so to the user's tool tip and to assistive
// technology.
struct LineMark
{
    enum class Level { none, aside, warning, error };

    Level level = Level::none;
    QString description;
};

// Tells the mark of a line, given as the UTF-8 bytes it came in. Asked only for lines being drawn.
using LineMarker = std::function<LineMark(std::string_view line)>;
