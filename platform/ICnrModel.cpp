/*
 * Keeps a tree of records and decides when the attached view hears of it. link() puts a record
 * into its parent's list at once, but the view can reach the row only after announce() has raised
 * that list's announced count, which index() and rowCount() go by. While a batch is open, new
 * records and changed icons are only noted; the outermost closeBatch() then reports them, with one
 * insertion and one range of changed rows per parent. takeAll() empties the model and hands its
 * records and blocks out, and deleteTrees() frees them.
 */
#include "platform/ICnrModel.h"

#include "platform/IResourceLibrary.h"

#include <QFont>

namespace {

// childrenOf() returns a reference, so a record without a child list needs an empty list that
// outlives the call.
const std::vector<ICnrObj *> noRecords;

// An index holds the record's address with its lowest bit, which the record's alignment leaves
// free, set for a record that takes no children: the view asks for the flags of every row it
// lays out, and they are there without a look at the record, which may be far in memory.
constexpr quintptr leafBit = 1;
static_assert(alignof(ICnrObj) > leafBit);

QFont emphasizedFont()
{
    // Only the italic attribute is set; Qt's standard delegate fills in the rest from the view's
    // own font.
    QFont font;
    font.setItalic(true);
    return font;
}

} // namespace

ICnrModel::ICnrModel(QObject *parent) : QAbstractItemModel(parent) {}

ICnrModel::~ICnrModel()
{
    deleteTrees({std::move(topLevel.records), std::move(blocks)});
}

// Makes the child list on first use, so a record that never gets a child carries only a null
// pointer. The const overload makes nothing and may return nullptr.
ICnrObj::ChildList &ICnrModel::listOf(ICnrObj *parent)
{
    if (parent == nullptr)
        return topLevel;
    if (!parent->children)
        parent->children = std::make_unique<ICnrObj::ChildList>();
    return *parent->children;
}

const ICnrObj::ChildList *ICnrModel::listOf(const ICnrObj *parent) const
{
    return parent == nullptr ? &topLevel : parent->children.get();
}

void ICnrModel::link(ICnrObj *record, ICnrObj *parent)
{
    ICnrObj::ChildList &list = listOf(parent);
    record->parent = parent;
    // Records are only appended, or all taken out together, so a row number stays right once it is
    // given.
    record->row = static_cast<std::uint32_t>(list.records.size());
    // The level stops at UINT16_MAX instead of wrapping to 0, which would make a very deep record
    // look like a top-level one.
    if (parent != nullptr)
        record->level = parent->level == UINT16_MAX ? UINT16_MAX : static_cast<std::uint16_t>(parent->level + 1);
    // Equal counts mean that nothing is pending for this parent, so it is noted once: with 3
    // announced and 3 present it is added, and at the next record, with 3 announced and 4 present,
    // it is not.
    if (list.announced == list.records.size())
        parentsWithNews.push_back(parent);
    list.records.push_back(record);
    // The answer is stored here, while indexOf() asks the record again. It must not change after
    // linking, or two indexes of one record would differ in their leaf bit and compare unequal.
    list.leaves.push_back(!record->takesChildren());
    if (!inBatch())
        announce();
}

void ICnrModel::link(std::unique_ptr<ICnrBlock> block, ICnrObj *parent)
{
    // As link() for each record, with what is the same for all of them done once.
    ICnrObj::ChildList &list = listOf(parent);
    const std::size_t first = list.records.size();
    const std::size_t count = block->size();
    // An empty block must not note its parent: there would be no row to announce, and the
    // insertion would end before it begins.
    if (count > 0 && list.announced == first)
        parentsWithNews.push_back(parent);
    const std::uint16_t level = parent == nullptr             ? 0
                                : parent->level == UINT16_MAX ? UINT16_MAX
                                                              : static_cast<std::uint16_t>(parent->level + 1);
    list.records.resize(first + count);
    list.leaves.resize(first + count);
    for (std::size_t position = 0; position < count; ++position) {
        ICnrObj *record = block->at(position);
        record->parent = parent;
        record->row = static_cast<std::uint32_t>(first + position);
        record->level = level;
        record->inBlock = true;
        list.records[first + position] = record;
        list.leaves[first + position] = !record->takesChildren();
    }
    // The model keeps the block because the records live in its memory; the lists hold only their
    // addresses.
    blocks.push_back(std::move(block));
    if (!inBatch())
        announce();
}

void ICnrModel::closeBatch()
{
    // Batches nest: only the close that brings the depth back to 0 reports anything.
    if (--batchDepth == 0)
        announce();
}

void ICnrModel::announce()
{
    announceInsertions();
    announceChanges();
}

bool ICnrModel::isKnownToView(const ICnrObj *record) const
{
    // Every record is linked after the records above it, and an announcement tells the view of
    // every record linked before it: a record announced has ancestors that were announced too.
    return record == nullptr || (isShown(record) && record->row < listOf(record->parent)->announced);
}

void ICnrModel::announceInsertions()
{
    // Which parents the view knows is settled before anything is announced: the records below a
    // parent that is itself new reach the view together with that parent.
    std::vector<ICnrObj *> known;
    std::vector<ICnrObj *> unknown;
    for (ICnrObj *parent : parentsWithNews)
        (isKnownToView(parent) && showsChildrenOf(parent) ? known : unknown).push_back(parent);
    parentsWithNews.clear();
    // These counts rise without a signal. The view asks for the rows when it learns of the parent
    // itself, and below the levels it shows rowCount() stays 0 whatever the count.
    for (ICnrObj *parent : unknown)
        listOf(parent).announced = static_cast<std::uint32_t>(listOf(parent).records.size());
    for (ICnrObj *parent : known) {
        ICnrObj::ChildList &list = listOf(parent);
        const int first = static_cast<int>(list.announced);
        const int last = static_cast<int>(list.records.size()) - 1;
        // The count rises between the two calls because rowCount() reads it: the view must find
        // the old number before the insertion and the new one after it. With 3 announced and 5
        // present, rows 3 to 4 are inserted.
        beginInsertRows(indexOf(parent), first, last);
        list.announced = static_cast<std::uint32_t>(list.records.size());
        endInsertRows();
    }
}

void ICnrModel::iconChanged(ICnrObj *record)
{
    // A row that the view has not been told of needs no signal, as its icon is read when the row
    // is first drawn.
    if (!isKnownToView(record))
        return;
    if (!inBatch()) {
        const QModelIndex index = indexOf(record);
        emit dataChanged(index, index);
        return;
    }
    // Successive calls mostly concern one parent, so the entry used last is tried before the hash
    // lookup.
    if (changedRows.empty() || changedRows[lastChangedRows].parent != record->parent) {
        const auto found = changedRowsOf.constFind(record->parent);
        if (found == changedRowsOf.cend()) {
            lastChangedRows = changedRows.size();
            changedRowsOf.insert(record->parent, lastChangedRows);
            changedRows.push_back({record->parent, record->row, record->row});
            return;
        }
        lastChangedRows = *found;
    }
    ChangedRows &rows = changedRows[lastChangedRows];
    // One range per parent is kept, not a set of rows: changes to rows 7 and 2 give 2 to 7, and
    // the rows between are announced with them.
    rows.first = std::min(rows.first, record->row);
    rows.last = std::max(rows.last, record->row);
}

// Counts the rows of the ranges, which may be more than the records changed: rows 2 and 9 of one
// parent count as 8.
std::size_t ICnrModel::changedRowCount() const
{
    std::size_t count = 0;
    for (const ChangedRows &rows : changedRows)
        count += rows.last - rows.first + 1;
    return count;
}

void ICnrModel::announceChanges()
{
    for (const ChangedRows &rows : changedRows) {
        const QModelIndex parent = indexOf(rows.parent);
        emit dataChanged(index(static_cast<int>(rows.first), 0, parent), index(static_cast<int>(rows.last), 0, parent));
    }
    changedRows.clear();
    changedRowsOf.clear();
}

// The caller gets the records together with the blocks that hold some of them, and must pass both
// to deleteTrees(). The depth of open batches is left alone, so a batch open now still closes
// properly.
ICnrModel::Records ICnrModel::takeAll()
{
    beginResetModel();
    Records records{std::move(topLevel.records), std::move(blocks)};
    topLevel = {};
    blocks.clear();
    // The notes hold addresses of records that are about to be deleted; a later announcement must
    // not follow them.
    parentsWithNews.clear();
    changedRows.clear();
    changedRowsOf.clear();
    endResetModel();
    return records;
}

void ICnrModel::deleteTrees(Records records)
{
    // A tree may be as deep as a path is long: a stack of our own, not the thread's. A record in
    // a block goes with its block, once no record below it is left.
    std::vector<ICnrObj *> &stack = records.trees;
    while (!stack.empty()) {
        ICnrObj *record = stack.back();
        stack.pop_back();
        // The children's addresses are copied to the stack first, since deleting the record frees
        // its child list.
        if (record->children)
            stack.insert(stack.end(), record->children->records.begin(), record->children->records.end());
        if (!record->inBlock)
            delete record;
    }
    records.blocks.clear();
}

const std::vector<ICnrObj *> &ICnrModel::childrenOf(const ICnrObj *parent) const
{
    const ICnrObj::ChildList *list = listOf(parent);
    return list != nullptr ? list->records : noRecords;
}

ICnrObj *ICnrModel::recordAt(const QModelIndex &index)
{
    // The leaf bit must be masked off before the number is an address again.
    return index.isValid() ? reinterpret_cast<ICnrObj *>(index.internalId() & ~leafBit) : nullptr;
}

QModelIndex ICnrModel::makeIndex(int row, int column, const ICnrObj *record, bool leaf) const
{
    return createIndex(row, column, reinterpret_cast<quintptr>(record) | (leaf ? leafBit : 0));
}

QModelIndex ICnrModel::indexOf(const ICnrObj *record) const
{
    if (record == nullptr)
        return {};
    return makeIndex(static_cast<int>(record->row), 0, record, !record->takesChildren());
}

QModelIndex ICnrModel::index(int row, int column, const QModelIndex &parent) const
{
    const ICnrObj *parentRecord = recordAt(parent);
    const ICnrObj::ChildList *list = listOf(parentRecord);
    // The bound is the announced count, not the list's size, so the view gets no index for a row
    // still waiting in a batch.
    if (list == nullptr || !showsChildrenOf(parentRecord) || column < 0 || column >= columnCount() || row < 0 ||
        static_cast<std::uint32_t>(row) >= list->announced)
        return {};
    const auto at = static_cast<std::size_t>(row);
    return makeIndex(row, column, list->records[at], list->leaves[at]);
}

QModelIndex ICnrModel::parent(const QModelIndex &child) const
{
    const ICnrObj *record = recordAt(child);
    return record != nullptr ? indexOf(record->parent) : QModelIndex();
}

int ICnrModel::rowCount(const QModelIndex &parent) const
{
    // In a Qt tree only the first column carries children; without this each further column would
    // repeat the branch.
    if (parent.column() > 0)
        return 0;
    const ICnrObj *parentRecord = recordAt(parent);
    const ICnrObj::ChildList *list = listOf(parentRecord);
    return list != nullptr && showsChildrenOf(parentRecord) ? static_cast<int>(list->announced) : 0;
}

int ICnrModel::columnCount(const QModelIndex &) const
{
    // Without headings there is still the one column with icon and text.
    return std::max(1, static_cast<int>(columnList.size()));
}

void ICnrModel::setColumns(std::vector<ICnrColumn> columns)
{
    // A reset, because the number of columns may change; the tree view forgets its open branches
    // and its cursor with it.
    beginResetModel();
    columnList = std::move(columns);
    endResetModel();
}

QVariant ICnrModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || static_cast<std::size_t>(section) >= columnList.size())
        return {};
    const ICnrColumn &column = columnList[static_cast<std::size_t>(section)];
    switch (role) {
    case Qt::DisplayRole:
        return column.title;
    case Qt::ToolTipRole:
        return column.toolTip;
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(column.alignment);
    default:
        return {};
    }
}

bool ICnrModel::hasChildren(const QModelIndex &parent) const
{
    // Goes by the announced rows, so no expander appears for records still pending or too deep to
    // be shown.
    return rowCount(parent) > 0;
}

QVariant ICnrModel::data(const QModelIndex &index, int role) const
{
    const ICnrObj *record = recordAt(index);
    if (record == nullptr)
        return {};
    if (index.column() > 0)
        return columnData(*record, index.column(), role);
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        return record->displayText();
    case Qt::DecorationRole:
        return iconFor(record->icon());
    case Qt::ToolTipRole:
    case Qt::AccessibleDescriptionRole:
        return record->description();
    case Qt::FontRole:
        // An empty value leaves the view's font in use.
        return record->emphasized() ? QVariant(emphasizedFont()) : QVariant();
    default:
        return {};
    }
}

QVariant ICnrModel::columnData(const ICnrObj &record, int column, int role) const
{
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        return record.columnText(column);
    case Qt::ToolTipRole:
    case Qt::AccessibleDescriptionRole:
        return record.columnToolTip(column);
    case Qt::TextAlignmentRole:
        // index() bounds the column by columnCount(), so a column above 0 has an entry in the
        // list.
        return QVariant::fromValue(columnList[static_cast<std::size_t>(column)].alignment);
    default:
        return {};
    }
}

Qt::ItemFlags ICnrModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    // The view asks a record that never has children nothing more about its branch when it lays
    // out its row: whether it is open, whether it has rows below.
    const Qt::ItemFlags leaf = (index.internalId() & leafBit) != 0 ? Qt::ItemNeverHasChildren : Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | leaf;
}

const QIcon &ICnrModel::iconFor(IPointerHandle id) const
{
    // Each icon is loaded on first use and then shared by the records that name it. The reference
    // points into this cache, where a later insertion may move the entry, so callers should copy
    // the icon at once, as data() does.
    auto found = icons.find(id);
    if (found == icons.end())
        found = icons.insert(id, IResourceLibrary::loadIcon(id));
    return *found;
}
