#pragma once

#include <functional>
#include <string_view>

class BrowserItem;
class DirectoryItem;
class ICnrCtl;

// What a walk of the marks calls: a marked file with the path of its directory ("src/", empty at
// the top), or a marked directory with its own path ("src/lib/"), which stands for everything
// below it. False ends the walk.
using MarkedFileVisit = std::function<bool(std::string_view directoryPath, const BrowserItem &file)>;
using MarkedDirectoryVisit = std::function<bool(std::string_view path, const DirectoryItem &directory)>;

// The one walk of the marks, as the list file names them, over the children of the top level in
// the order in which the tree shows them: an unmarked record is passed by, a marked file goes to
// `onFile`, a marked directory to `onWholeDirectory` and nothing below it is walked, and a partly
// marked directory is gone down into. False when a visit ended it. The tree may be as deep as a
// path is long: the walk keeps its own stack and builds each path from the one above it.
bool forEachMarked(const ICnrCtl &container, const MarkedFileVisit &onFile,
                   const MarkedDirectoryVisit &onWholeDirectory);
