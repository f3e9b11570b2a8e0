#pragma once

#include "platform/system/SystemResult.h"

#include <functional>
#include <string>

class BrowserItem;
class DirectoryItem;
class ICnrCtl;

// Writes the list file's line of every mark in the container to `descriptor`, in the order of the
// tree and in large pieces: a marked directory as its path, a marked file as its directory's path
// and its name. Each marked file and directory also goes to `onFile` and `onWholeDirectory` when
// given, in the same walk. False when a write failed; nothing more is written after it.
bool writeMarkedLines(const ICnrCtl &container, int descriptor,
                      const std::function<void(const BrowserItem &file)> &onFile = {},
                      const std::function<void(const DirectoryItem &directory)> &onWholeDirectory = {});

// Saves the marks into the file `path` as a list file, which Load marks reads back; an existing
// file is replaced whole or not at all. Fails with EINVAL when `path` is no regular file.
SystemResult<void> saveMarks(const ICnrCtl &container, const std::string &path);
