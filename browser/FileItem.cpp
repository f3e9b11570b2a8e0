#include "browser/FileItem.h"

#include "browser/MarkCounts.h"

FileItem::FileItem(std::string_view name, ICnrCtl &container, EntryDetails details)
    : BrowserItem(container, name, fileIcon, Kind::file, details)
{}

void FileItem::setMarkState(int state)
{
    if (state == unmarked && markState() == marked) {
        --markedFileCount;
        changeMark(unmarked, fileIcon);
    } else if (state == marked && markState() == unmarked) {
        ++markedFileCount;
        changeMark(marked, markedFileIcon);
    }
}
