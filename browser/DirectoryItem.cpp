#include "browser/DirectoryItem.h"

#include "browser/FileItem.h"
#include "browser/MarkCounts.h"
#include "browser/RecordLookup.h"
#include "catalogue/Catalogue.h"
#include "platform/ICnrBlock.h"

namespace {

std::int32_t entriesOf(const CatalogueDirectory &directory)
{
    return static_cast<std::int32_t>(childCount(directory));
}

} // namespace

DirectoryItem::DirectoryItem(const CatalogueDirectory &directory, ICnrCtl &container)
    : BrowserItem(container, directory.name, directoryIcon, Kind::directory, directory.details), directory(&directory),
      entries(entriesOf(directory))
{}

std::string DirectoryItem::path() const
{
    std::string path = pathAbove();
    path.append(text()).push_back('/');
    return path;
}

void DirectoryItem::setMarkState(int state)
{
    const MarkState current = markState();
    if (state == current)
        return;
    switch (state) {
    case unmarked:
        --markedDirectoryCount;
        markedEntries = 0;
        changeMark(unmarked, directoryIcon);
        break;
    case marked:
        if (current == unmarked)
            ++markedDirectoryCount;
        markedEntries = entries;
        changeMark(marked, markedDirectoryIcon);
        break;
    case partlyMarked:
        if (current == unmarked)
            ++markedDirectoryCount;
        changeMark(partlyMarked, partlyMarkedDirectoryIcon);
        break;
    default:
        break;
    }
}

void DirectoryItem::branchExpanded(ICnrCtl &container)
{
    fillBranch(container);
}

void DirectoryItem::fillBranch(ICnrCtl &container)
{
    if (branchFilled)
        return;
    branchFilled = true;
    // Records made below a marked directory are marked at once: it counts all its entries as
    // marked already. That holds for a placeholder below a marked subdirectory of a directory
    // that is only partly marked, too.
    auto add = [&container](BrowserItem *record, DirectoryItem *parent) {
        if (parent->markState() == marked)
            record->setMarkState(marked);
        container.addObject(record, parent);
    };
    // The first entry of a directory, made as its placeholder below `record`.
    auto addPlaceholder = [&container, &add](DirectoryItem *record, const CatalogueDirectory &entry) {
        if (!entry.subdirectories.empty()) {
            const CatalogueDirectory &first = entry.subdirectories.front();
            add(new DirectoryItem(first, container), record);
        } else if (!entry.files.empty()) {
            add(new FileItem(entry.files.front(), container), record);
        }
    };

    const DirectorySet &subdirectories = directory->subdirectories;
    if (!subdirectories.empty()) {
        auto next = subdirectories.begin();
        const CatalogueDirectory &first = *next;
        DirectoryItem *placeholder = findDirectoryItem(first, this, container);
        if (placeholder == nullptr) {
            placeholder = new DirectoryItem(first, container);
            add(placeholder, this);
        }
        if (!first.subdirectories.empty()) {
            if (findDirectoryItem(first.subdirectories.front(), placeholder, container) == nullptr)
                addPlaceholder(placeholder, first);
        } else if (!first.files.empty() && findFileItem(first.files.front().name, placeholder, container) == nullptr) {
            addPlaceholder(placeholder, first);
        }
        // The rest of the subdirectories is made in one go, so the record of the second one tells
        // whether the branch was filled before.
        if (++next != subdirectories.end() && findDirectoryItem(*next, this, container) == nullptr) {
            for (; next != subdirectories.end(); ++next) {
                auto *record = new DirectoryItem(*next, container);
                add(record, this);
                addPlaceholder(record, *next);
            }
        }
    }

    auto file = directory->files.begin();
    // Without subdirectories the first file is the placeholder, there already.
    const std::size_t placeholders = subdirectories.empty() && file != directory->files.end() ? 1 : 0;
    std::advance(file, placeholders);
    if (file == directory->files.end() || findFileItem(file->name, this, container) != nullptr)
        return;
    // A folder may hold a million files: their records are made in one block and go into the
    // tree together.
    auto files = std::make_unique<ICnrRecordBlock<FileItem>>(directory->files.size() - placeholders);
    for (; file != directory->files.end(); ++file) {
        FileItem *record = files->add(*file, container);
        if (markState() == marked)
            record->setMarkState(marked);
    }
    container.addObjects(std::move(files), this);
}
