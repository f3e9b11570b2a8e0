/*
 * Makes the record of an entry that is no directory and switches it between marked and unmarked,
 * choosing the icon by kind and mark. A new record starts with the unmarked icon, and setMarkState
 * changes the icon and markedFileCount together, so that the two stay in step.
 */
#include "browser/FileItem.h"

#include "browser/MarkCounts.h"

IPointerHandle fileIconOf(EntryKind kind, bool marked)
{
    // A regular file leaves the switch for the plain icons at the end, and so would a kind that
    // has no case here.
    switch (kind) {
    case EntryKind::regularFile:
        break;
    case EntryKind::symbolicLink:
        return marked ? markedSymbolicLinkIcon : symbolicLinkIcon;
    case EntryKind::hardLink:
        return marked ? markedHardLinkIcon : hardLinkIcon;
    case EntryKind::namedPipe:
        return marked ? markedNamedPipeIcon : namedPipeIcon;
    case EntryKind::characterDevice:
        return marked ? markedCharacterDeviceIcon : characterDeviceIcon;
    case EntryKind::blockDevice:
        return marked ? markedBlockDeviceIcon : blockDeviceIcon;
    case EntryKind::socket:
        return marked ? markedSocketIcon : socketIcon;
    }
    return marked ? markedFileIcon : fileIcon;
}

// A folder may hold a million files, each with a record of its own.
static_assert(sizeof(FileItem) <= 64);

FileItem::FileItem(const CatalogueFile &file, ICnrCtl &container)
    : BrowserItem(container, file.name, fileIconOf(file.details.kind, false), Kind::file, file.details)
{}

void FileItem::setMarkState(int state)
{
    // Only a real change between the two states gets through, so a repeated call does not count a
    // file twice; a state other than these two is ignored.
    if (state == unmarked && markState() == marked) {
        --markedFileCount;
        changeMark(unmarked, fileIconOf(entryKind(), false));
    } else if (state == marked && markState() == unmarked) {
        ++markedFileCount;
        changeMark(marked, fileIconOf(entryKind(), true));
    }
}
