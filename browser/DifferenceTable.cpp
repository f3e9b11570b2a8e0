#include "browser/DifferenceTable.h"

#include <QCoreApplication>

#include <iterator>

DifferenceTable::DifferenceTable()
{
    // Delivered differences are taken in by the user-interface thread's event loop.
    if (const QCoreApplication *application = QCoreApplication::instance())
        moveToThread(application->thread());
}

void DifferenceTable::deliver(std::vector<CompareDifference> found)
{
    if (found.empty())
        return;
    {
        const std::lock_guard lock(inboxMutex);
        inbox.insert(inbox.end(), std::make_move_iterator(found.begin()), std::make_move_iterator(found.end()));
    }
    // By name, not through a functor: the call then carries no object made on this thread, which
    // ThreadSanitizer would see read on the other one without the event queue's order.
    QMetaObject::invokeMethod(this, "takeDelivered", Qt::QueuedConnection);
}

void DifferenceTable::clear()
{
    {
        const std::lock_guard lock(inboxMutex);
        inbox.clear();
    }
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

void DifferenceTable::takeDelivered()
{
    std::vector<CompareDifference> taken;
    {
        const std::lock_guard lock(inboxMutex);
        taken.swap(inbox);
    }
    if (taken.empty())
        return;
    for (CompareDifference &difference : taken)
        add(std::move(difference));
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
