#pragma once

#include <string_view>

class DirectoryItem;
class FileItem;
class ICnrCtl;
class ICnrObj;

// The first directory record directly below `parent` (nullptr: the top level) whose path equals
// `path` by namesEqual, or nullptr.
DirectoryItem *findDirectoryItem(std::string_view path, const ICnrObj *parent, const ICnrCtl &container);
// The first file record directly below `parent` whose name equals `name` by namesEqual, or nullptr.
FileItem *findFileItem(std::string_view name, const ICnrObj *parent, const ICnrCtl &container);
