#include "browser/TopLevelFill.h"

#include "browser/DirectoryItem.h"
#include "browser/FileItem.h"
#include "catalogue/Catalogue.h"

void fillTopLevel(ICnrCtl &container)
{
    for (const CatalogueDirectory &directory : catalogueRoot.subdirectories) {
        const std::string path = directory.name + '/';
        auto *record = new DirectoryItem(directory.name, path, container,
                                         static_cast<std::int32_t>(childCount(directory)), directory.details);
        container.addObject(record);
        if (!directory.subdirectories.empty()) {
            const CatalogueDirectory &first = directory.subdirectories.front();
            container.addObject(new DirectoryItem(first.name, path + first.name + '/', container,
                                                  static_cast<std::int32_t>(childCount(first)), first.details),
                                record);
        } else if (!directory.files.empty()) {
            container.addObject(new FileItem(directory.files.front(), container), record);
        }
    }
    for (const CatalogueFile &file : catalogueRoot.files)
        container.addObject(new FileItem(file, container));
}
