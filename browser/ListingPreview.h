#pragma once

#include "browser/CatalogueContainer.h"
#include "catalogue/ListingParser.h"
#include "platform/UiInbox.h"

#include <QTimer>

#include <deque>
#include <string>
#include <unordered_map>
#include <vector>

class DirectoryItem;
class QLabel;
class QTreeView;
class QWidget;

// The tree shown in place of the browser's tree while an archive's listing is read into the
// catalogue: the directories that the listing has left so far (catalogue/ListingParser.h), each
// under the directories of its path, which show while they are still read without a size or time
// and gain their entries once they are left too. Its rows arrive in the listing's order and are
// only browsed: a hint above the tree says that marks are set once the listing has ended, and the
// records refuse them (CatalogueContainer::refuseMarks). The read takes the directories back at
// its end; the browser then shows the whole catalogue in its own tree.
//
// keep(), giveBack() and discard() run on the thread that reads the listing, which never waits
// for the user-interface thread to take a directory: they cross in an inbox (platform/UiInbox.h).
// The user-interface thread shows them in batches, at most about four a second, so that the
// window draws and tells the accessibility bus of new rows only that often while the archiver and
// the read want the processor. The rest runs on the user-interface thread.
class ListingPreview : public LeftDirectoryKeeper
{
public:
    // Places the preview below `tree`, the browser's tree, in its layout, hidden.
    explicit ListingPreview(QTreeView &tree);
    ~ListingPreview() override;
    ListingPreview(const ListingPreview &) = delete;
    ListingPreview &operator=(const ListingPreview &) = delete;

    void keep(LeftDirectory &&left) override;
    std::vector<LeftDirectory> giveBack() override;
    // Hides the preview and frees what it holds: for a read that ended without giving back.
    void discard();

    CatalogueContainer &container() { return tree; }
    QWidget *widget() const { return box; }

private:
    // Takes what has arrived: shown at once when no batch was shown lately, else with the next.
    void arrived(std::vector<LeftDirectory> &batch);
    // Shows what waits.
    void showWaiting();
    // The record of the directory `path` ("src/lib/"), made as a directory still being read with
    // those above it when it has none; nullptr for the top.
    DirectoryItem *recordOf(const std::string &path);
    // Takes every directory out of the preview, whose records go; user-interface thread.
    std::vector<LeftDirectory> takeAll();

    QWidget *box;
    QLabel *hint;
    CatalogueContainer tree;
    // User-interface thread: what the records point at, which stays where it is until they go.
    std::deque<LeftDirectory> shown;
    std::deque<CatalogueDirectory> stillRead;
    std::unordered_map<std::string, DirectoryItem *> records;
    // The directories kept and not shown yet: those on their way to the user-interface thread,
    // and those there that wait for the next batch, which the timer lets go.
    UiInbox<LeftDirectory> pending;
    std::vector<LeftDirectory> waiting;
    QTimer batchTimer;
};
