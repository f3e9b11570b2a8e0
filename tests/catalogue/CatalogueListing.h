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

// As appendEntries, with everything a record shows of each entry: a directory's time, total
// size, counts below it and the name of its parent, a file's size and time.
inline void appendDetails(const CatalogueDirectory &directory, const std::string &prefix,
                          std::vector<std::string> &entries)
{
    auto details = [](const EntryDetails &entry) {
        return " " + std::to_string(entry.size) + " " + std::to_string(static_cast<std::int64_t>(entry.modified));
    };
    for (const CatalogueDirectory &subdirectory : directory.subdirectories) {
        const std::string path = prefix + subdirectory.name + "/";
        entries.push_back(path + details(subdirectory.details) + " " + std::to_string(subdirectory.directoriesBelow) +
                          " " + std::to_string(subdirectory.filesBelow) + " in " +
                          (subdirectory.parent == nullptr ? "-" : subdirectory.parent->name));
        appendDetails(subdirectory, path, entries);
    }
    for (const CatalogueFile &file : directory.files) {
        std::string entry = prefix + file.name + " " + "-lhpcbs"[static_cast<int>(file.details.kind)];
        if (const std::string *target = linkTargetOf(directory, file.name))
            entry += " -> " + *target;
        entries.push_back(entry + details(file.details));
    }
}

inline std::vector<std::string> catalogueDetails()
{
    std::vector<std::string> entries;
    appendDetails(catalogueRoot, "", entries);
    return entries;
}
