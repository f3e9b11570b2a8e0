#include "browser/RecordLookup.h"

#include "browser/DirectoryItem.h"
#include "browser/FileItem.h"
#include "catalogue/NameOrder.h"

DirectoryItem *findDirectoryItem(std::string_view path, const ICnrObj *parent, const ICnrCtl &container)
{
    ICnrCtl::ObjectCursor cursor(container, ICnrCtl::ObjectCursor::Walk::children, parent);
    while (ICnrObj *record = cursor.next()) {
        auto *item = static_cast<BrowserItem *>(record);
        if (item->kind() == BrowserItem::Kind::directory &&
            namesEqual(static_cast<DirectoryItem *>(item)->path(), path))
            return static_cast<DirectoryItem *>(item);
    }
    return nullptr;
}

FileItem *findFileItem(std::string_view name, const ICnrObj *parent, const ICnrCtl &container)
{
    ICnrCtl::ObjectCursor cursor(container, ICnrCtl::ObjectCursor::Walk::children, parent);
    while (ICnrObj *record = cursor.next()) {
        auto *item = static_cast<BrowserItem *>(record);
        if (item->kind() == BrowserItem::Kind::file && namesEqual(item->text(), name))
            return static_cast<FileItem *>(item);
    }
    return nullptr;
}
