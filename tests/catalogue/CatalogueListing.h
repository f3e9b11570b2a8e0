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

// As catalogueListing, with each file's kind after its path as its type letter ("src/a.c -",
// "bin/sh l -> bash") and the target of each link.
inline void appendEntries(const CatalogueDirectory &directory, const std::string &prefix,
                          std::vector<std::string> &entries)
{
    for (const CatalogueDirectory &subdirectory : directory.subdirectories) {
        const std::string path = prefix + subdirectory.name + "/";
        entries.push_back(path);
        appendEntries(subdirectory, path, entries);
    }
    for (const CatalogueFile &file : directory.files) {
        std::string entry = prefix + file.name + " " + "-lhpcbs"[static_cast<int>(file.details.kind)];
        if (const std::string *target = linkTargetOf(directory, file.name))
            entry += " -> " + *target;
        entries.push_back(entry);
    }
}

inline std::vector<std::string> catalogueEntries()
{
    std::vector<std::string> entries;
    appendEntries(catalogueRoot, "", entries);
    return entries;
}
