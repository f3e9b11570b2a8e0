#pragma once

#include <functional>

class NameMatcher;
struct CatalogueDirectory;
struct CatalogueEntry;

// Walks every entry below `root`, depth first in the order the browser shows them (each
// subdirectory followed by what it holds, then the files), and calls `found` with each entry
// whose name `matcher` matches. An entry is no path: a result costs the same however deep it
// lies, and its path is made only when it is asked for (entryPath).
//
// Every few thousand entries the walk calls `carryOn`, and ends when it answers false: a search
// can be stopped, and its caller gets a moment to hand over what it has found so far. True when
// the walk reached the end. The tree may be as deep as a path is long; the walk keeps its own
// stack and does not recurse.
bool searchCatalogue(const CatalogueDirectory &root, const NameMatcher &matcher,
                     const std::function<void(const CatalogueEntry &entry)> &found,
                     const std::function<bool()> &carryOn);
