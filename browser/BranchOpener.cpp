/*
 * Walks from a catalogue entry up to the part of the path already known, then down again, filling
 * each directory's branch through its record. The path and its index depthOf carry over from one
 * recordOf() call to the next and must change together. Filled directories gather in `kept` until
 * they are opened in the view, which showInTree() does for a single entry.
 */
#include "browser/BranchOpener.h"

#include "browser/DirectoryItem.h"
#include "catalogue/NameOrder.h"

#include <QTreeView>

using Cursor = ICnrCtl::ObjectCursor;

BrowserItem *BranchOpener::recordOf(const CatalogueEntry &entry, bool stopAtMarked)
{
    // The directory whose records hold the entry; nullptr for the top level.
    const CatalogueDirectory *holder = entry.file != nullptr ? entry.directory : entry.directory->parent;
    // The root has no level in `path`; what it holds is searched for at the top level.
    if (holder == &catalogueRoot)
        holder = nullptr;
    // Up from it to the last directory that the path before shares, and down again from there.
    std::vector<const CatalogueDirectory *> below;
    const CatalogueDirectory *up = holder;
    for (; up != nullptr && !depthOf.contains(up); up = up->parent)
        below.push_back(up);
    // After A/B/C, an entry in A/B/D stops at B, depth 1: truncate(2) drops C, and the loop adds
    // D. `below` was gathered deepest first, hence the reverse walk.
    truncate(up == nullptr ? 0 : depthOf[up] + 1);
    for (auto directory = below.rbegin(); directory != below.rend(); ++directory)
        descend(**directory, stopAtMarked);
    // Looking at the last level is enough, since descend() closes each level below a closed one.
    if (!path.empty() && path.back().closed)
        return nullptr;
    if (entry.file == nullptr) {
        return findChild([&entry](const BrowserItem &record) {
            return record.kind() == BrowserItem::Kind::directory &&
                   &static_cast<const DirectoryItem &>(record).catalogueDirectory() == entry.directory;
        });
    }
    return findChild([&entry](const BrowserItem &record) {
        return record.kind() == BrowserItem::Kind::file && namesEqual(record.text(), entry.file->name);
    });
}

void BranchOpener::openInView()
{
    container.expand(kept);
    kept.clear();
}

void BranchOpener::truncate(std::size_t depth)
{
    while (path.size() > depth) {
        depthOf.erase(path.back().directory);
        path.pop_back();
    }
}

void BranchOpener::descend(const CatalogueDirectory &directory, bool stopAtMarked)
{
    DirectoryItem *record = nullptr;
    if (path.empty() || !path.back().closed) {
        record = static_cast<DirectoryItem *>(findChild([&directory](const BrowserItem &child) {
            return child.kind() == BrowserItem::Kind::directory &&
                   &static_cast<const DirectoryItem &>(child).catalogueDirectory() == &directory;
        }));
    }
    // A marked directory is neither filled nor kept, but still gets a level, so later entries
    // below it end early without a search.
    const bool closed = record == nullptr || (stopAtMarked && record->markState() == BrowserItem::marked);
    if (!closed) {
        // Must come before the level's children are first listed, as childrenOfLast() keeps that
        // list.
        record->fillBranch(container);
        kept.push_back(record);
    }
    depthOf.emplace(&directory, path.size());
    path.push_back({&directory, record, closed, std::nullopt});
}

BranchOpener::Children &BranchOpener::childrenOfLast()
{
    std::optional<Children> &children = path.empty() ? topLevel : path.back().children;
    if (!children) {
        children.emplace();
        // A null record means the top level, so callers must first rule out a closed last level,
        // whose record may be null.
        Cursor cursor(container, Cursor::Walk::children, path.empty() ? nullptr : path.back().record);
        while (ICnrObj *record = cursor.next())
            children->records.push_back(record);
    }
    return *children;
}

BrowserItem *BranchOpener::findChild(const std::function<bool(const BrowserItem &)> &matches)
{
    Children &children = childrenOfLast();
    const std::size_t count = children.records.size();
    for (std::size_t looked = 0; looked < count; ++looked) {
        // With 5 records and the last hit at 3, the order is 3, 4, 0, 1, 2. An empty list never
        // enters the loop, so there is no division by zero.
        const std::size_t at = (children.at + looked) % count;
        auto *record = static_cast<BrowserItem *>(children.records[at]);
        if (matches(*record)) {
            children.at = at;
            return record;
        }
    }
    return nullptr;
}

BrowserItem *showInTree(ICnrCtl &container, const CatalogueEntry &entry)
{
    BranchOpener opener(container);
    container.disableRefresh();
    BrowserItem *record = opener.recordOf(entry, false);
    // Also runs when the entry was not found: the directories found on the way are opened all the
    // same.
    opener.openInView();
    container.enableRefresh();
    if (record == nullptr)
        return nullptr;
    container.setCursor(record);
    container.widget()->setFocus(Qt::OtherFocusReason);
    return record;
}
