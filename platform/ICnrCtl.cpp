#include "platform/ICnrCtl.h"

#include "platform/CnrExpansion.h"
#include "platform/CnrTreeLineStyle.h"
#include "platform/ICnrModel.h"
#include "platform/IFrameWindow.h"
#include "platform/IResourceLibrary.h"
#include "platform/UiThread.h"
#include "platform/ViewLayout.h"

#include <QFontMetrics>
#include <QHeaderView>
#include <QStyle>
#include <QTreeView>

#include <algorithm>

namespace {

constexpr int containerString = 568;

// Keeps the model's batch open while a record's callback runs.
class Batch
{
public:
    explicit Batch(ICnrModel &model) : model(model) { model.openBatch(); }
    ~Batch() { model.closeBatch(); }
    Batch(const Batch &) = delete;
    Batch &operator=(const Batch &) = delete;

private:
    ICnrModel &model;
};

template <typename Visit>
void walkDescendants(const ICnrModel &model, const ICnrObj *of, const Visit &visit)
{
    // Depth first in screen order, with a stack of our own: a tree may be as deep as a path is
    // long. The stack holds where each level goes on, not a copy of its records.
    using Level = std::pair<std::vector<ICnrObj *>::const_iterator, std::vector<ICnrObj *>::const_iterator>;
    std::vector<Level> levels{{model.childrenOf(of).begin(), model.childrenOf(of).end()}};
    while (!levels.empty()) {
        Level &level = levels.back();
        if (level.first == level.second) {
            levels.pop_back();
            continue;
        }
        ICnrObj *record = *level.first++;
        visit(record);
        const std::vector<ICnrObj *> &children = model.childrenOf(record);
        if (!children.empty())
            levels.emplace_back(children.begin(), children.end());
    }
}

// A batch that changes many rows at once is announced to the view with its layout put off: the
// view then takes in the change as it lays out, instead of measuring every changed row.
class ChangeBatch
{
public:
    ChangeBatch(ICnrModel &model, QAbstractItemView *view) : model(model), view(view) { model.openBatch(); }
    ~ChangeBatch()
    {
        if (model.inOutermostBatch() && model.changedRowCount() >= manyRows)
            ViewLayout::postpone(view);
        model.closeBatch();
    }
    ChangeBatch(const ChangeBatch &) = delete;
    ChangeBatch &operator=(const ChangeBatch &) = delete;

private:
    // From here on the view's look at each changed row costs more than a layout of the whole
    // tree, unless the tree has several times as many rows open as changed.
    static constexpr std::size_t manyRows = 100000;

    ICnrModel &model;
    QAbstractItemView *view;
};

} // namespace

ICnrCtl::ObjectCursor::ObjectCursor(const ICnrCtl &container, Walk walk, const ICnrObj *of)
{
    runOnUiThread([this, &container, walk, of] {
        const_cast<ICnrCtl &>(container).linkQueued();
        const ICnrModel &model = *container.model;
        switch (walk) {
        case Walk::children:
            records = model.childrenOf(of);
            break;
        case Walk::descendants:
            walkDescendants(model, of, [this](ICnrObj *record) { records.push_back(record); });
            break;
        case Walk::cursored:
            if (ICnrObj *record = model.recordAt(container.view->currentIndex()))
                records.push_back(record);
            break;
        }
    });
}

ICnrCtl::ICnrCtl(IFrameWindow &window, int id) : ICnrCtl(window.control<QTreeView>(id)) {}

ICnrCtl::ICnrCtl(QTreeView *view) : IControl(view), view(view)
{
    runOnUiThread([this] { setUp(); });
}

void ICnrCtl::setUp()
{
    model = new ICnrModel(this);
    view->setModel(model);
    view->setHeaderHidden(true);
    view->setRootIsDecorated(true);
    view->setItemsExpandable(true);
    view->setExpandsOnDoubleClick(true);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->setSelectionMode(QAbstractItemView::SingleSelection);
    // Uniform rows let the view lay out a branch of 100,000 records without measuring each one.
    view->setUniformRowHeights(true);
    if (view->accessibleName().isEmpty())
        view->setAccessibleName(IResourceLibrary::loadString(containerString));
    connect(view, &QAbstractItemView::activated, this,
            [this](const QModelIndex &) { call(view->currentIndex(), &ICnrObj::opened); });
    connect(view, &QTreeView::expanded, this,
            [this](const QModelIndex &index) { call(index, &ICnrObj::branchExpanded); });
}

ICnrCtl::~ICnrCtl()
{
    // The records go before the model: a record's destructor may still look at its container.
    deleteAllObjects();
}

void ICnrCtl::call(const QModelIndex &index, void (ICnrObj::*callback)(ICnrCtl &))
{
    ICnrObj *record = model->recordAt(index);
    if (record == nullptr)
        return;
    const ChangeBatch batch(*model, view);
    (record->*callback)(*this);
}

void ICnrCtl::addObject(ICnrObj *record, ICnrObj *parent)
{
    if (isUiThread()) {
        linkQueued();
        model->link(record, parent);
        return;
    }
    {
        const std::lock_guard lock(queueMutex);
        queued.emplace_back(record, parent);
    }
    if (refreshOn.load())
        runOnUiThread([this] { linkQueued(); });
}

void ICnrCtl::addObjects(std::unique_ptr<ICnrBlock> records, ICnrObj *parent)
{
    // The records of a block go into the tree together, after the records queued before them.
    runOnUiThread([this, &records, parent] {
        linkQueued();
        model->link(std::move(records), parent);
    });
}

void ICnrCtl::linkQueued()
{
    std::vector<std::pair<ICnrObj *, ICnrObj *>> records;
    {
        const std::lock_guard lock(queueMutex);
        records.swap(queued);
    }
    if (records.empty())
        return;
    const Batch batch(*model);
    for (const auto &[record, parent] : records)
        model->link(record, parent);
}

ICnrObj *ICnrCtl::parentObject(const ICnrObj *record) const
{
    ICnrObj *parent = nullptr;
    runOnUiThread([this, record, &parent] {
        const_cast<ICnrCtl *>(this)->linkQueued();
        parent = model->recordAt(model->parent(model->indexOf(record)));
    });
    return parent;
}

void ICnrCtl::deleteAllObjects()
{
    ICnrModel::Records records;
    runOnUiThread([this, &records] {
        linkQueued();
        records = model->takeAll();
    });
    ICnrModel::deleteTrees(std::move(records));
}

void ICnrCtl::expand(ICnrObj *record)
{
    runOnUiThread([this, record] {
        linkQueued();
        if (ICnrModel::showsChildrenOf(record))
            view->expand(model->indexOf(record));
    });
}

void ICnrCtl::expand(const std::vector<ICnrObj *> &records)
{
    runOnUiThread([this, &records] { CnrExpansion(*this, records).finish(); });
}

bool ICnrCtl::isShown(const ICnrObj *record) const
{
    return ICnrModel::isShown(record);
}

void ICnrCtl::open(ICnrObj *record)
{
    runOnUiThread([this, record] {
        linkQueued();
        call(model->indexOf(record), &ICnrObj::opened);
    });
}

void ICnrCtl::setCursor(ICnrObj *record)
{
    runOnUiThread([this, record] {
        linkQueued();
        const ICnrObj *shown = record;
        while (!ICnrModel::isShown(shown))
            shown = model->recordAt(model->parent(model->indexOf(shown)));
        const QModelIndex index = model->indexOf(shown);
        view->setCurrentIndex(index);
        view->scrollTo(index);
    });
}

void ICnrCtl::disableRefresh()
{
    if (refreshOn.exchange(false))
        runOnUiThread([this] { model->openBatch(); });
}

void ICnrCtl::enableRefresh()
{
    if (!refreshOn.exchange(true))
        runOnUiThread([this] {
            linkQueued();
            model->closeBatch();
        });
}

void ICnrCtl::refresh()
{
    runOnUiThread([this] { view->viewport()->update(); });
}

void ICnrCtl::setIconSize(const QSize &size)
{
    runOnUiThread([this, &size] { view->setIconSize(size); });
}

void ICnrCtl::setColumns(std::vector<ICnrColumn> columns)
{
    runOnUiThread([this, &columns] {
        model->setColumns(std::move(columns));
        QHeaderView *header = view->header();
        view->setHeaderHidden(model->columns().empty());
        header->setStretchLastSection(false);
        header->setSectionResizeMode(0, QHeaderView::Stretch);
        // Measured once from a sample text: measuring the rows would cost a pass over each branch.
        // The room around the text: the item's text margins, the heading's, and two blanks, so
        // that a right-aligned column does not touch the text of the next.
        const QFontMetrics metrics(view->font());
        const QStyle *style = view->style();
        const int padding = 2 * (style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view) + 1) +
                            2 * style->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header) +
                            2 * metrics.horizontalAdvance(QLatin1Char(' '));
        int columnsWidth = 0;
        for (std::size_t column = 1; column < model->columns().size(); ++column) {
            const ICnrColumn &heading = model->columns()[column];
            const int width = std::max(metrics.horizontalAdvance(heading.widestText),
                                       header->fontMetrics().horizontalAdvance(heading.title));
            header->setSectionResizeMode(static_cast<int>(column), QHeaderView::Interactive);
            header->resizeSection(static_cast<int>(column), width + padding);
            columnsWidth += width + padding;
        }
        // The first column stretches; at the view's least width it still shows its sample text
        // beside an icon, two levels deep.
        if (!model->columns().empty()) {
            const int nameWidth = 2 * view->indentation() + view->iconSize().width() + padding +
                                  metrics.horizontalAdvance(model->columns().front().widestText);
            view->setMinimumWidth(nameWidth + columnsWidth + 2 * view->frameWidth() +
                                  style->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, view));
        }
    });
}

void ICnrCtl::showTreeLines(bool shown)
{
    runOnUiThread([this, shown] {
        if (shown) {
            auto *style = new CnrTreeLineStyle;
            style->setParent(view);
            view->setStyle(style);
        } else {
            view->setStyle(nullptr);
        }
    });
}

void ICnrCtl::iconChanged(ICnrObj *record)
{
    // Marking a folder changes the icons of all its records, one call each.
    if (isUiThread()) {
        model->iconChanged(record);
        return;
    }
    runOnUiThread([this, record] { model->iconChanged(record); });
}

void ICnrCtl::forEachDescendant(const ICnrObj *of, const std::function<void(ICnrObj *)> &visit) const
{
    runOnUiThread([this, of, &visit] {
        const_cast<ICnrCtl *>(this)->linkQueued();
        walkDescendants(*model, of, visit);
    });
}
