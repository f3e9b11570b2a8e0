#pragma once

#include "catalogue/Catalogue.h"

#include <string>
#include <vector>

// The catalogue as a list of paths in walk order: each directory's path ("src/"), followed by its
// subdirectories' listings and then its files ("src/main.c").
inline void appendListing(const CatalogueDirectory &directory, const std::string &prefix,
                          std::vector<std::string> &paths)
{
    for (const CatalogueDirectory &subdirectory : directory.subdirectories) {
        const std::string path = prefix + subdirectory.name + "/";
        paths.push_back(path);
        appendListing(subdirectory, path, paths);
    }
    for (const CatalogueFile &file : directory.files)
        paths.push_back(prefix + file.name);
}

inline std::vector<std::string> catalogueListing()
{
    std::vector<std::string> paths;
    appendListing(catalogueRoot, "", paths);
    return paths;
}
