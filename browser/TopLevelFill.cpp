/*
 * Turns one level of the catalogue tree into container records, directories before files. It looks
 * just one entry further down in each directory, so filling costs what the level holds and not
 * what the whole subtree holds.
 */
#include "browser/TopLevelFill.h"

#include "browser/DirectoryItem.h"
#include "browser/FileItem.h"
#include "catalogue/Catalogue.h"

void fillTopLevel(ICnrCtl &container)
{
    fillLevel(container, catalogueRoot, nullptr);
}

void fillLevel(ICnrCtl &container, const CatalogueDirectory &directory, ICnrObj *parent)
{
    for (const CatalogueDirectory &subdirectory : directory.subdirectories)
        addDirectoryRecord(container, subdirectory, parent);
    for (const CatalogueFile &file : directory.files)
        container.addObject(new FileItem(file, container), parent);
}

DirectoryItem *addDirectoryRecord(ICnrCtl &container, const CatalogueDirectory &directory, ICnrObj *parent)
{
    auto *record = new DirectoryItem(directory, container);
    container.addObject(record, parent);
    if (!directory.subdirectories.empty()) {
        // This child gets none of its own: src/ holding lib/ and a.c shows lib/ alone below it.
        container.addObject(new DirectoryItem(directory.subdirectories.front(), container), record);
    } else if (!directory.files.empty()) {
        container.addObject(new FileItem(directory.files.front(), container), record);
    }
    return record;
}
