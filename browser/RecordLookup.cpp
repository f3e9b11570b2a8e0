/*
 * Finds a record by going through the direct children of one parent, so a lookup takes longer the
 * more there are, and deeper levels are not searched. Directories are matched by identity, files
 * by name.
 */
#include "browser/RecordLookup.h"

#include "browser/DirectoryItem.h"
#include "browser/FileItem.h"
#include "catalogue/NameOrder.h"

DirectoryItem *findDirectoryItem(const CatalogueDirectory &directory, const ICnrObj *parent, const ICnrCtl &container)
{
    ICnrCtl::ObjectCursor cursor(container, ICnrCtl::ObjectCursor::Walk::children, parent);
    while (ICnrObj *record = cursor.next()) {
        auto *item = static_cast<BrowserItem *>(record);
        // Compares addresses: an equal copy of the directory does not match. The kind is tested
        // first because the cast holds only for a directory's record.
        if (item->kind() == BrowserItem::Kind::directory &&
            &static_cast<DirectoryItem *>(item)->catalogueDirectory() == &directory)
            return static_cast<DirectoryItem *>(item);
    }
    return nullptr;
}

FileItem *findFileItem(std::string_view name, const ICnrObj *parent, const ICnrCtl &container)
{
    ICnrCtl::ObjectCursor cursor(container, ICnrCtl::ObjectCursor::Walk::children, parent);
    while (ICnrObj *record = cursor.next()) {
        auto *item = static_cast<BrowserItem *>(record);
        // The kind test passes by a directory of the same name.
        if (item->kind() == BrowserItem::Kind::file && namesEqual(item->text(), name))
            return static_cast<FileItem *>(item);
    }
    return nullptr;
}
