#include "browser/DifferenceTable.h"

DifferenceTable::DifferenceTable()
    : delivered([this](std::vector<std::vector<CompareDifference>> &deliveries) { takeDelivered(deliveries); })
{}

void DifferenceTable::deliver(std::vector<CompareDifference> found)
{
    if (!found.empty())
        delivered.post(std::move(found));
}

void DifferenceTable::clear()
{
    delivered.discard();
    if (entries.empty())
        return;
    entries.clear();
    indexByPath.clear();
    directoriesAbove.clear();
    emit changed();
}

const QString *DifferenceTable::wordsFor(std::string_view path) const
{
    const auto found = indexByPath.find(path);
    return found == indexByPath.end() ? nullptr : &entries[found->second].words;
}

void DifferenceTable::takeDelivered(std::vector<std::vector<CompareDifference>> &deliveries)
{
    for (std::vector<CompareDifference> &found : deliveries) {
        for (CompareDifference &difference : found)
            add(std::move(difference));
    }
    emit changed();
}

void DifferenceTable::add(CompareDifference difference)
{
    // The archiver writes the names in the locale's encoding, which Qt takes for UTF-8 on Linux.
    const QString words = QString::fromUtf8(difference.words);
    const auto [place, added] = indexByPath.try_emplace(difference.path, entries.size());
    if (!added) {
        // A member with several differences: "Mode differs", then "Mod time differs".
        entries[place->second].words += QLatin1Char('\n') + words;
        return;
    }
    // The directories above, up to the first one known already: those above it are too.
    std::string_view above = difference.path;
    for (std::size_t slash = above.rfind('/'); slash != std::string_view::npos && slash > 0; slash = above.rfind('/')) {
        above = above.substr(0, slash);
        if (!directoriesAbove.emplace(above).second)
            break;
    }
    entries.push_back({std::move(difference.path), words});
}

DifferenceTable &compareDifferences()
{
    static DifferenceTable table;
    return table;
}
