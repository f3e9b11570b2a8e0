#pragma once

#include <string_view>

struct CatalogueDirectory;
class DirectoryItem;
class FileItem;
class ICnrCtl;
class ICnrObj;

// The record of `directory` directly below `parent` (nullptr: the top level), or nullptr.
DirectoryItem *findDirectoryItem(const CatalogueDirectory &directory, const ICnrObj *parent, const ICnrCtl &container);
// The first file record directly below `parent` whose name equals `name` by namesEqual, or nullptr.
FileItem *findFileItem(std::string_view name, const ICnrObj *parent, const ICnrCtl &container);
