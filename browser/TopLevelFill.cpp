#include "browser/TopLevelFill.h"

#include "browser/DirectoryItem.h"
#include "browser/FileItem.h"
#include "catalogue/Catalogue.h"

void fillTopLevel(ICnrCtl &container)
{
    for (const CatalogueDirectory &directory : catalogueRoot.subdirectories) {
        auto *record = new DirectoryItem(directory, container);
        container.addObject(record);
        if (!directory.subdirectories.empty()) {
            container.addObject(new DirectoryItem(directory.subdirectories.front(), container), record);
        } else if (!directory.files.empty()) {
            container.addObject(new FileItem(directory.files.front(), container), record);
        }
    }
    for (const CatalogueFile &file : catalogueRoot.files)
        container.addObject(new FileItem(file, container));
}
