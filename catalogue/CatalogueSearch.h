#pragma once

#include <functional>
#include <string_view>

class NameMatcher;
struct CatalogueDirectory;

// Walks every entry below `root`, depth first in the order the browser shows them (each
// subdirectory followed by what it holds, then the files), and calls `found` with the full path
// of each entry whose name `matcher` matches: "src/lib/" for a directory, "src/lib/a.c" for a
// file. The path is valid only during the call.
//
// Every few thousand entries the walk calls `carryOn`, and ends when it answers false: a search
// can be stopped, and its caller gets a moment to hand over what it has found so far. True when
// the walk reached the end. The tree may be as deep as a path is long; the walk keeps its own
// stack and does not recurse.
bool searchCatalogue(const CatalogueDirectory &root, const NameMatcher &matcher,
                     const std::function<void(std::string_view path)> &found, const std::function<bool()> &carryOn);
