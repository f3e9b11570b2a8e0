#pragma once

#include "platform/ICnrObj.h"
#include "platform/IControl.h"

#include <QObject>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

class ICnrBlock;
class ICnrModel;
struct ICnrColumn;
class IFrameWindow;
class QModelIndex;
class QSize;
class QTreeView;

// A container control: a tree view of records (ICnrObj) with icons and tree lines, over a model
// that keeps the records in the order in which they were added. Enter or a double click on a
// record calls its opened(); opening a branch (the expander, Right or Plus, a double click)
// calls its branchExpanded(). What a callback adds or changes reaches the view when it returns,
// as one insertion and one change per parent.
//
// The container owns its records and deletes them with itself. Callable from any thread; records
// added from another thread go into the tree on the user-interface thread, all at once when
// refresh is switched on again, or one by one while it is on.
class ICnrCtl : public QObject, public IControl
{
    Q_OBJECT

public:
    // A snapshot of records in screen order, taken when the cursor is made.
    class ObjectCursor
    {
    public:
        enum class Walk {
            children,    // the records directly below `of` (nullptr: the top level)
            descendants, // every record below `of`, depth first
            cursored,    // the record with the cursor, if there is one
        };

        ObjectCursor(const ICnrCtl &container, Walk walk, const ICnrObj *of = nullptr);

        // The next record; nullptr after the last.
        ICnrObj *next() { return position < records.size() ? records[position++] : nullptr; }

    private:
        std::vector<ICnrObj *> records;
        std::size_t position = 0;
    };

    ICnrCtl(IFrameWindow &window, int id);
    explicit ICnrCtl(QTreeView *view);
    ~ICnrCtl() override;

    // Takes `record` over and appends it as the last child of `parent`, or as the last
    // top-level record when `parent` is nullptr.
    void addObject(ICnrObj *record, ICnrObj *parent = nullptr);
    // Takes the block over and appends its records, in its order, as addObject() does each.
    void addObjects(std::unique_ptr<ICnrBlock> records, ICnrObj *parent);
    ICnrObj *parentObject(const ICnrObj *record) const;
    // Calls `visit` for every record below `of` (nullptr: every record) in the order of a cursor
    // of Walk::descendants, without a snapshot: `visit` must add or delete no record.
    void forEachDescendant(const ICnrObj *of, const std::function<void(ICnrObj *)> &visit) const;
    // Deletes every record. The view lets go of them at once, the memory goes on this thread.
    void deleteAllObjects();

    // Opens the branch of `record`, whose parent's branch is open, as the user's click on its
    // expander does: the record's branchExpanded() runs unless the branch is open already, or
    // the view shows no branch of the record (isShown).
    void expand(ICnrObj *record);
    // Opens the branches of `records`, in this order, each as expand() does, without a layout of
    // the whole tree (platform/CnrExpansion.h does it in parts); the records added while refresh
    // was off reach the view with them. The records must be in top-down order: each one's parent
    // open already or earlier in the list. A record whose branch the view does not show (isShown)
    // stays as it is.
    void expand(const std::vector<ICnrObj *> &records);
    // Whether the view shows `record`: the view shows the first ICnrModel::shownLevels levels of
    // the tree. The records below are kept, carry their marks and are walked as the others are.
    bool isShown(const ICnrObj *record) const;
    // Calls the record's opened(), as Enter on it does.
    void open(ICnrObj *record);
    // Puts the cursor on `record`, selects it and scrolls it into view; on the last record above
    // it that the view shows when it shows no record so deep.
    void setCursor(ICnrObj *record);

    // While refresh is off the view hears of nothing; switching it on tells it everything at once.
    void disableRefresh();
    void enableRefresh();
    // Draws the view anew.
    void refresh();

    void setIconSize(const QSize &size);
    // Shows the records in `columns` under a heading (platform/ICnrModel.h): the first column,
    // icon and text, takes the room that the others, each as wide as its widest text, leave.
    void setColumns(std::vector<ICnrColumn> columns);
    void showTreeLines(bool shown = true);

    QTreeView *widget() const { return view; }

private:
    friend class ICnrObj;
    friend class CnrExpansion;

    void setUp();
    void iconChanged(ICnrObj *record);
    // Records added from other threads go into the tree; user-interface thread only.
    void linkQueued();
    void call(const QModelIndex &index, void (ICnrObj::*callback)(ICnrCtl &));

    QTreeView *view;
    ICnrModel *model = nullptr;
    std::atomic<bool> refreshOn{true};
    std::mutex queueMutex;
    std::vector<std::pair<ICnrObj *, ICnrObj *>> queued;
};
