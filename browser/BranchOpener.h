#pragma once

#include "catalogue/Catalogue.h"
#include "platform/ICnrCtl.h"

#include <functional>
#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

class BrowserItem;
class DirectoryItem;

// Makes the records down to entries of the catalogue as the user's openings of the directories
// above them would, without the view: each directory's branch is filled through its record, and
// the record is kept, to be opened in the view with all the others, by openInView() or in parts.
// One opener serves one user action. It keeps the path of the last entry, so that entries that
// come in the order of the tree, as a search finds them, cost a walk of each path's new part
// only, however deep the tree. User-interface thread.
class BranchOpener
{
public:
    explicit BranchOpener(ICnrCtl &container) : container(container) {}

    // The record of `entry`, with every directory above it filled and kept for opening; nullptr
    // when the tree lacks it, or, with `stopAtMarked`, when a directory above it is marked: all
    // below is marked then, and that directory and those below it are not opened.
    BrowserItem *recordOf(const CatalogueEntry &entry, bool stopAtMarked);
    // Opens the branch of every directory kept, top down, at once.
    void openInView();
    // The directories kept, top down, for opening them in parts (platform/CnrExpansion.h).
    std::vector<ICnrObj *> takeKept() { return std::exchange(kept, {}); }

private:
    // The records directly below a directory, taken once its branch is filled, and where the
    // last one looked for was: the entries of one directory come in the order of its records.
    struct Children
    {
        std::vector<ICnrObj *> records;
        std::size_t at = 0;
    };
    // A directory of the last entry's path.
    struct Level
    {
        const CatalogueDirectory *directory;
        DirectoryItem *record;
        // Not opened: the tree lacks it, or it is marked or inside a marked directory.
        bool closed;
        std::optional<Children> children;
    };

    // Leaves the levels of `path` from `depth` on.
    void truncate(std::size_t depth);
    // Adds the level of `directory`, whose parent is the last level (the top when there is none).
    void descend(const CatalogueDirectory &directory, bool stopAtMarked);
    // The records directly below the last level, or the top level's.
    Children &childrenOfLast();
    // The record below the last level for which `matches` holds, looked for from the one found
    // before on, and then from the first.
    BrowserItem *findChild(const std::function<bool(const BrowserItem &)> &matches);

    ICnrCtl &container;
    std::vector<Level> path;
    std::unordered_map<const CatalogueDirectory *, std::size_t> depthOf;
    std::optional<Children> topLevel;
    std::vector<ICnrObj *> kept;
};

// Opens the tree down to `entry` in one layout and puts the cursor and the focus on its record, as
// picking it among the search results does. The record, or nullptr when the tree lacks the entry.
BrowserItem *showInTree(ICnrCtl &container, const CatalogueEntry &entry);
