/*
 * Shows directories in a temporary tree while a listing is read, then hands them all back. keep
 * posts each one to the inbox; arrived gathers them in waiting, and showWaiting moves them into
 * shown and makes or fills their records, with recordOf supplying the folders above. giveBack
 * crosses to the user-interface thread and empties the preview through takeAll. The records point
 * into shown and stillRead, so they have to be deleted before either is emptied.
 */
#include "browser/ListingPreview.h"

#include "browser/DirectoryItem.h"
#include "browser/TopLevelFill.h"
#include "platform/IResourceLibrary.h"
#include "platform/UiThread.h"

#include <QBoxLayout>
#include <QLabel>
#include <QTreeView>
#include <QWidget>

#include <iterator>

namespace {

constexpr int hintString = 710;
constexpr int treeNameString = 711;
// The folders shown while the listing goes on hold this many entries at least, or lie at the top:
// a record for each small folder would cost the window more than it helps the user.
constexpr std::size_t fewestEntriesShown = 1000;
constexpr auto batchInterval = std::chrono::milliseconds(250);

QTreeView *previewTree(QTreeView &tree)
{
    auto *view = new QTreeView;
    view->setAlternatingRowColors(tree.alternatingRowColors());
    view->setSizePolicy(tree.sizePolicy());
    view->setAccessibleName(IResourceLibrary::loadString(treeNameString));
    return view;
}

} // namespace

ListingPreview::ListingPreview(QTreeView &mainTree)
    : LeftDirectoryKeeper(fewestEntriesShown), box(new QWidget),
      hint(new QLabel(IResourceLibrary::loadString(hintString))), tree(previewTree(mainTree)),
      pending([this](std::vector<LeftDirectory> &batch) { arrived(batch); })
{
    batchTimer.setSingleShot(true);
    batchTimer.setInterval(batchInterval);
    // Starts again only after an interval that brought something. The first empty interval leaves
    // the timer stopped, and arrived then shows the next batch at once.
    QObject::connect(&batchTimer, &QTimer::timeout, box, [this] {
        if (!waiting.empty()) {
            showWaiting();
            batchTimer.start();
        }
    });
    auto *layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    hint->setWordWrap(true);
    layout->addWidget(hint);
    layout->addWidget(tree.widget(), 1);
    tree.refuseMarks();
    box->setSizePolicy(mainTree.sizePolicy());
    box->hide();
    // A parent without a layout, or with one that is no box layout, gives null here; the preview
    // is then just a child of the same parent.
    if (auto *placed = qobject_cast<QBoxLayout *>(mainTree.parentWidget()->layout()))
        placed->insertWidget(placed->indexOf(&mainTree) + 1, box, 1);
    else
        box->setParent(mainTree.parentWidget());
}

ListingPreview::~ListingPreview()
{
    // Members are destroyed in reverse order, so shown and stillRead would go before tree. The
    // records that point into them are deleted while both still exist.
    tree.deleteAllObjects();
}

void ListingPreview::keep(LeftDirectory &&left)
{
    pending.post(std::move(left));
}

std::vector<LeftDirectory> ListingPreview::giveBack()
{
    std::vector<LeftDirectory> all;
    runOnUiThread([this, &all] {
        // Has to come before takeAll, which gathers only shown and waiting and does not look into
        // the inbox.
        pending.drain();
        all = takeAll();
    });
    return all;
}

void ListingPreview::discard()
{
    // The directories returned are dropped here, which frees them on the calling thread.
    giveBack();
}

std::vector<LeftDirectory> ListingPreview::takeAll()
{
    box->hide();
    // The records go before the directories they point at are moved out below.
    tree.deleteAllObjects();
    records.clear();
    stillRead.clear();
    batchTimer.stop();
    // In the order kept: what was shown came first.
    std::vector<LeftDirectory> all(std::make_move_iterator(shown.begin()), std::make_move_iterator(shown.end()));
    all.insert(all.end(), std::make_move_iterator(waiting.begin()), std::make_move_iterator(waiting.end()));
    shown.clear();
    waiting.clear();
    return all;
}

void ListingPreview::arrived(std::vector<LeftDirectory> &batch)
{
    waiting.insert(waiting.end(), std::make_move_iterator(batch.begin()), std::make_move_iterator(batch.end()));
    // A running timer means that a batch was shown within the last interval, so this one stays in
    // waiting until the timeout.
    if (batchTimer.isActive())
        return;
    showWaiting();
    batchTimer.start();
}

void ListingPreview::showWaiting()
{
    for (LeftDirectory &left : waiting) {
        // Adding at the end of a deque leaves its other elements where they are, so records made
        // earlier still point at their directories.
        const LeftDirectory &kept = shown.emplace_back(std::move(left));
        const auto existing = records.find(kept.path);
        // A folder that recordOf made earlier, for something below it, is filled in place and gets
        // no second row.
        if (existing != records.end()) {
            fillLevel(tree, kept.directory, existing->second);
            continue;
        }
        // For "src/lib/" the last slash is cut off and the rest kept up to the slash before it,
        // "src/". For "src/" no slash is left, npos + 1 is 0, and the empty path stands for the
        // top level.
        std::string_view above(kept.path);
        above.remove_suffix(1);
        above = above.substr(0, above.rfind('/') + 1);
        records.emplace(kept.path, addDirectoryRecord(tree, kept.directory, recordOf(std::string(above))));
    }
    waiting.clear();
    box->show();
}

DirectoryItem *ListingPreview::recordOf(const std::string &path)
{
    if (path.empty())
        return nullptr;
    if (const auto found = records.find(path); found != records.end())
        return found->second;
    // The folder above is made first, one call for each level, until a known path or the empty one
    // ends it. For "src/lib/" above becomes "src/lib" and slash is 3: the parent is "src/" and the
    // name "lib".
    std::string_view above(path);
    above.remove_suffix(1);
    const std::size_t slash = above.rfind('/');
    DirectoryItem *parent = recordOf(std::string(above.substr(0, slash + 1)));
    CatalogueDirectory &directory =
        stillRead.emplace_back(above.substr(slash == std::string_view::npos ? 0 : slash + 1));
    directory.details = {unknownSize, unknownModified};
    auto *record = new DirectoryItem(directory, tree);
    tree.addObject(record, parent);
    records.emplace(path, record);
    return record;
}
