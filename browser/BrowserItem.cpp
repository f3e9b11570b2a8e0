/*
 * Turns a catalogue entry into the texts of a tree record and carries its mark through the tree.
 * The column texts read the catalogue's details through a pointer, while paths are put together on
 * demand from the records above. Those paths are the keys into the shared table of compare
 * differences, which decides tool tip words and emphasis. Opening a record changes its own mark
 * first, then the directories above it, then the records below.
 */
#include "browser/BrowserItem.h"

#include "browser/CatalogueContainer.h"
#include "browser/DifferenceTable.h"
#include "browser/DirectoryItem.h"
#include "browser/EntryText.h"
#include "platform/IResourceLibrary.h"

#include <vector>

namespace {

constexpr int sizeBelowString = 529;
constexpr int markedString = 530;
constexpr int partlyMarkedString = 531;
constexpr int unmarkedString = 532;
constexpr int differencesBelowString = 533;

} // namespace

// A file is created as a record that can never have a branch. The address of details is kept, so
// the catalogue entry must outlive the record.
BrowserItem::BrowserItem(ICnrCtl &container, std::string_view name, IPointerHandle icon, Kind kind,
                         const EntryDetails &details)
    : ICnrObj(container, LastingText{name}, icon, kind == Kind::file ? Branch::never : Branch::possible),
      itemKind(kind), kindOfEntry(details.kind), entryDetails(&details)
{}

QString BrowserItem::displayText() const
{
    return displayedName(text());
}

QString BrowserItem::columnText(int column) const
{
    switch (column) {
    case sizeColumn:
        return readableSize(entryDetails->size);
    case modifiedColumn:
        return modifiedText(entryDetails->modified);
    default:
        return {};
    }
}

QString BrowserItem::columnToolTip(int column) const
{
    switch (column) {
    case sizeColumn:
        return itemKind == Kind::directory
                   ? IResourceLibrary::loadString(sizeBelowString).arg(exactSize(entryDetails->size))
                   : exactSize(entryDetails->size);
    case modifiedColumn:
        return exactModifiedText(entryDetails->modified);
    default:
        return {};
    }
}

void BrowserItem::changeMark(MarkState state, IPointerHandle icon)
{
    // The mark is stored before the icon changes, so anything that reacts to the new icon already
    // reads the new mark.
    mark = state;
    setIcon(icon);
}

namespace {

QString markWords(BrowserItem::MarkState mark)
{
    switch (mark) {
    case BrowserItem::marked:
        return IResourceLibrary::loadString(markedString);
    case BrowserItem::partlyMarked:
        return IResourceLibrary::loadString(partlyMarkedString);
    case BrowserItem::unmarked:
        break;
    }
    return IResourceLibrary::loadString(unmarkedString);
}

} // namespace

std::string BrowserItem::pathAbove() const
{
    std::vector<std::string_view> names;
    std::size_t length = 0;
    // Collects the names from the innermost directory outwards and adds up the final length, one
    // extra for each slash. For c in a/b this gathers b, then a, with length 4, and the reversed
    // loop below writes "a/b/".
    for (const ICnrObj *above = container().parentObject(this); above != nullptr;
         above = container().parentObject(above)) {
        names.push_back(above->text());
        length += above->text().size() + 1;
    }
    std::string path;
    path.reserve(length);
    for (auto name = names.rbegin(); name != names.rend(); ++name)
        path.append(*name).push_back('/');
    return path;
}

std::string BrowserItem::entryPath() const
{
    return pathAbove().append(text());
}

QString BrowserItem::kindWords() const
{
    if (itemKind == Kind::directory || kindOfEntry == EntryKind::regularFile)
        return {};
    // The target is looked up in the catalogue when it is asked for: the record keeps no copy.
    const ICnrObj *parent = container().parentObject(this);
    // A record without a parent lies at the top, so its directory is catalogueRoot. The cast
    // relies on every parent record being a DirectoryItem.
    const CatalogueDirectory &directory =
        parent != nullptr ? static_cast<const DirectoryItem *>(parent)->catalogueDirectory() : catalogueRoot;
    return entryKindText(kindOfEntry, linkTargetOf(directory, text()));
}

QString BrowserItem::description() const
{
    QString words = kindWords();
    if (!words.isEmpty())
        words += QLatin1Char('\n');
    words += markWords(mark);
    const DifferenceTable &differences = compareDifferences();
    // With no differences recorded the path is never built, which saves the walk up the tree.
    if (differences.empty())
        return words;
    const std::string path = entryPath();
    // The entry's own difference wins: a directory that is listed itself does not also get the
    // words for differences below it.
    if (const QString *found = differences.wordsFor(path))
        return words + QLatin1Char('\n') + *found;
    if (itemKind == Kind::directory && differences.differsBelow(path))
        return words + QLatin1Char('\n') + IResourceLibrary::loadString(differencesBelowString);
    return words;
}

bool BrowserItem::emphasized() const
{
    return !compareDifferences().empty() && compareDifferences().wordsFor(entryPath()) != nullptr;
}

void BrowserItem::opened(ICnrCtl &container)
{
    if (const auto *tree = dynamic_cast<const CatalogueContainer *>(&container); tree != nullptr && !tree->takesMarks())
        return;
    // Kept because the directories above need the change, not just the new mark, to adjust their
    // counts.
    const MarkState oldState = mark;
    // A partly marked record goes to unmarked, so marking all of it takes two openings.
    setMarkState(oldState != unmarked ? unmarked : marked);
    updateDirectoriesAbove(container, oldState);
    if (itemKind == Kind::directory)
        markEverythingBelow(container, oldState != unmarked ? unmarked : marked);
}

void BrowserItem::updateDirectoriesAbove(ICnrCtl &container, MarkState oldState)
{
    const BrowserItem *child = this;
    MarkState childOldState = oldState;
    while (auto *directory = static_cast<DirectoryItem *>(container.parentObject(child))) {
        // Only fully marked children are counted. A child going from marked to partly marked takes
        // one off, and one going from unmarked to partly marked changes nothing. With 2 of 3
        // children marked, marking the third gives 3 of 3, and the directory becomes marked.
        if (child->mark == marked && childOldState != marked)
            directory->changeMarkedCount(1);
        else if (child->mark != marked && childOldState == marked)
            directory->changeMarkedCount(-1);

        MarkState state = partlyMarked;
        if (directory->markedCount() == directory->childCount()) {
            state = marked;
        } else if (directory->markedCount() == 0) {
            // No entry is marked; one below may still be partly marked.
            state = unmarked;
            // Only direct children are looked at: a mark deeper down already shows as partly
            // marked on the child above it.
            ICnrCtl::ObjectCursor children(container, ICnrCtl::ObjectCursor::Walk::children, directory);
            while (ICnrObj *record = children.next()) {
                if (static_cast<BrowserItem *>(record)->mark != unmarked) {
                    state = partlyMarked;
                    break;
                }
            }
        }
        const MarkState directoryOldState = directory->mark;
        directory->setMarkState(state);
        // The directories above depend only on this one's mark, so once it stays the same the walk
        // can end.
        if (directory->mark == directoryOldState)
            return;
        child = directory;
        childOldState = directoryOldState;
    }
}

void BrowserItem::markEverythingBelow(ICnrCtl &container, MarkState state)
{
    // Sets each mark directly instead of opening the records, so no record below starts its own
    // walk upwards.
    container.forEachDescendant(this,
                                [state](ICnrObj *record) { static_cast<BrowserItem *>(record)->setMarkState(state); });
}
