/*
 * Visits the marked records of a container depth first. A file or a wholly marked directory goes
 * to its visitor, and a partly marked directory is entered instead, so a visited directory stands
 * for all below it.
 */
#include "jobs/MarkWalk.h"

#include "browser/DirectoryItem.h"
#include "platform/ICnrCtl.h"

namespace {

using Cursor = ICnrCtl::ObjectCursor;

bool walkMarkedChildren(const ICnrCtl &container, const DirectoryItem *directory, const MarkedFileVisit &visitFile,
                        const MarkedDirectoryVisit &visitDirectory)
{
    const std::string_view directoryPath = directory != nullptr ? directory->path() : std::string_view();
    // The null directory that walkMarks passes starts the walk at the top level, where files are
    // reported with an empty path.
    Cursor cursor(container, Cursor::Walk::children, directory);
    while (ICnrObj *object = cursor.next()) {
        const auto &record = static_cast<const BrowserItem &>(*object);
        // This skips the whole subtree too, so a directory with marks below it must not itself be
        // in the unmarked state.
        if (record.markState() == BrowserItem::unmarked)
            continue;
        bool goOn;
        if (record.kind() == BrowserItem::Kind::file)
            goOn = visitFile(directoryPath, record);
        else if (record.markState() == BrowserItem::marked)
            goOn = visitDirectory(static_cast<const DirectoryItem &>(record));
        else
            goOn =
                walkMarkedChildren(container, &static_cast<const DirectoryItem &>(record), visitFile, visitDirectory);
        // Each level returns the false of a visitor to the one above, which ends the whole walk
        // and not just this directory.
        if (!goOn)
            return false;
    }
    return true;
}

} // namespace

bool walkMarks(const ICnrCtl &container, const MarkedFileVisit &visitFile, const MarkedDirectoryVisit &visitDirectory)
{
    return walkMarkedChildren(container, nullptr, visitFile, visitDirectory);
}
