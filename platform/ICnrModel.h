#pragma once

#include "platform/ICnrBlock.h"
#include "platform/ICnrObj.h"

#include <QAbstractItemModel>
#include <QHash>
#include <QIcon>

#include <vector>

// A column of a container's details view: its heading, the heading's tool tip, how its texts
// align, and a sample of its widest usual text, from which the column takes its width (the first
// column, which stretches, its least width).
struct ICnrColumn
{
    QString title;
    QString toolTip;
    Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter;
    QString widestText;
};

// The records of a container as a tree in the order in which they were added. Appending a
// record costs amortised constant time. The view learns of new records at once, or, while a
// batch is open, once per parent when it is announced: each record list counts how many of its
// records the view knows. Icon changes in a batch reach the view as one range per parent.
// User-interface thread only; ICnrCtl hands calls from other threads over.
class ICnrModel : public QAbstractItemModel
{
    Q_OBJECT

public:
    // How many levels of the tree the view shows: the records at the last of them show no
    // branch, though the records below them are kept. A tree view lays out nested open branches
    // by recursion, and in time that grows with the square of their depth: without a bound a
    // catalogue line of 30,000 directories, one inside the next, overflows the stack.
    static constexpr std::uint16_t shownLevels = 4096;

    explicit ICnrModel(QObject *parent = nullptr);
    ~ICnrModel() override;

    // Every record of a container, as takeAll() hands them over: the top-level records with
    // everything below them, and the blocks that some of them live in.
    struct Records
    {
        std::vector<ICnrObj *> trees;
        std::vector<std::unique_ptr<ICnrBlock>> blocks;
    };

    // Appends `record` as the last child of `parent` (nullptr: the top level), which is in the
    // tree already and takes children.
    void link(ICnrObj *record, ICnrObj *parent);
    // Appends the records of `block`, in its order, as link() does each, and keeps the block.
    void link(std::unique_ptr<ICnrBlock> block, ICnrObj *parent);
    // While a batch is open, new records and icon changes wait for announce().
    void openBatch() { ++batchDepth; }
    void closeBatch();
    bool inBatch() const { return batchDepth > 0; }
    // Whether closing the batch announces: no batch around it is open.
    bool inOutermostBatch() const { return batchDepth == 1; }
    // Tells the view of every record and icon change it has not heard of.
    void announce();
    // Whether the view knows `record`: it and each record above it have been announced. Constant
    // time, however deep the record lies.
    bool isKnownToView(const ICnrObj *record) const;
    // The records (nullptr: the top) below which records wait for announce().
    const std::vector<ICnrObj *> &parentsWithNewRecords() const { return parentsWithNews; }
    // Takes every record out of the tree, in one reset; the caller deletes them.
    Records takeAll();
    // Deletes the trees of `records`, without recursion, and then their blocks.
    static void deleteTrees(Records records);

    void iconChanged(ICnrObj *record);
    // How many rows the icon changes waiting for announce() span.
    std::size_t changedRowCount() const;

    // The columns of the details view, the first showing each record's icon and text; none, the
    // default, shows that column alone without a heading.
    void setColumns(std::vector<ICnrColumn> columns);
    const std::vector<ICnrColumn> &columns() const { return columnList; }

    const std::vector<ICnrObj *> &childrenOf(const ICnrObj *parent) const;
    // Whether the view shows `record`: it lies within the levels shown.
    static bool isShown(const ICnrObj *record) { return record->level < shownLevels; }
    // Whether the view shows the records directly below `parent` (nullptr: the top level).
    static bool showsChildrenOf(const ICnrObj *parent) { return parent == nullptr || parent->level + 1 < shownLevels; }
    // The record of a row of this model's; nullptr for the top. A row's index holds more than
    // the record's address, so its internal pointer is not the record: read it only here.
    static ICnrObj *recordAt(const QModelIndex &index);
    QModelIndex indexOf(const ICnrObj *record) const;

    QModelIndex index(int row, int column, const QModelIndex &parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex &child) const override;
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    bool hasChildren(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

private:
    struct ChangedRows
    {
        ICnrObj *parent;
        std::uint32_t first;
        std::uint32_t last;
    };

    ICnrObj::ChildList &listOf(ICnrObj *parent);
    const ICnrObj::ChildList *listOf(const ICnrObj *parent) const;
    void announceInsertions();
    void announceChanges();
    // The index of `record` in row `row`, which tells whether the record takes children.
    QModelIndex makeIndex(int row, int column, const ICnrObj *record, bool leaf) const;
    const QIcon &iconFor(IPointerHandle id) const;
    QVariant columnData(const ICnrObj &record, int column, int role) const;

    ICnrObj::ChildList topLevel;
    std::vector<std::unique_ptr<ICnrBlock>> blocks;
    std::vector<ICnrObj *> parentsWithNews;
    QHash<ICnrObj *, std::size_t> changedRowsOf;
    std::vector<ChangedRows> changedRows;
    // The parent of the last change, whose range the next change most likely widens.
    std::size_t lastChangedRows = 0;
    mutable QHash<int, QIcon> icons;
    std::vector<ICnrColumn> columnList;
    int batchDepth = 0;
};
