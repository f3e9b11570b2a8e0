/*
 * Switches the browser between its tree and a flat list of the differences found by a compare,
 * both fed by the one table of differences. A change of the table reaches tableChanged, which sets
 * the check box, refills a visible list and repaints the tree; the check box in turn decides which
 * of the two views shows. Activating a line goes the other way, from its row through the table to
 * the entry in the tree.
 */
#include "browser/DifferencesView.h"

#include "browser/BranchOpener.h"
#include "browser/DifferenceTable.h"
#include "browser/EntryText.h"
#include "platform/ICnrCtl.h"
#include "platform/IFrameWindow.h"

#include <QCheckBox>
#include <QListView>
#include <QStringList>
#include <QTreeView>

namespace {

constexpr int onlyDifferencesId = 309;
constexpr int differencesId = 310;

} // namespace

// The list is held twice, as the wrapper that takes its lines and as the Qt widget that is shown,
// hidden and connected; both are the control with the same id.
DifferencesView::DifferencesView(IFrameWindow &browser, ICnrCtl &container)
    : onlyDifferences(browser, onlyDifferencesId), differences(browser.control<QListView>(differencesId)),
      differencesView(browser.control<QListView>(differencesId)), container(container)
{
    differencesView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    differencesView->hide();
    onlyDifferences.disable();
    connect(onlyDifferences.widget(), &QCheckBox::toggled, this, [this](bool on) { showOnlyDifferences(on); });
    connect(&compareDifferences(), &DifferenceTable::changed, this, [this] { tableChanged(); });
    connect(differencesView, &QAbstractItemView::activated, this,
            [this](const QModelIndex &index) { showInTree(index.row()); });
}

void DifferencesView::showInTree(int row)
{
    // Row and table index agree because fillList writes one line for each entry, in the table's
    // order.
    const std::vector<DifferenceTable::Entry> &entries = compareDifferences().all();
    if (row < 0 || static_cast<std::size_t>(row) >= entries.size())
        return;
    // The table names a directory without its "/".
    const std::string &path = entries[static_cast<std::size_t>(row)].path;
    std::optional<CatalogueEntry> entry = findEntry(path);
    if (!entry)
        entry = findEntry(path + '/');
    if (!entry)
        return;
    // Unchecking the box emits toggled, which puts the tree back in place of the list before the
    // tree is opened at the entry.
    onlyDifferences.deselect();
    ::showInTree(container, *entry);
}

void DifferencesView::tableChanged()
{
    const bool any = !compareDifferences().empty();
    if (!any)
        onlyDifferences.deselect();
    onlyDifferences.enable(any);
    // A hidden list may go stale, since showOnlyDifferences fills it again before showing it.
    if (differencesView->isVisible())
        fillList();
    // The records look their differences up when they are drawn.
    container.widget()->viewport()->update();
}

void DifferencesView::showOnlyDifferences(bool shown)
{
    if (shown)
        fillList();
    differencesView->setVisible(shown);
    container.widget()->setVisible(!shown);
}

void DifferencesView::fillList()
{
    QStringList lines;
    for (const DifferenceTable::Entry &entry : compareDifferences().all()) {
        // Works on a copy, as the table keeps the line breaks: "Mode differs" and "Mod time
        // differs" on two lines become "src/main.c: Mode differs; Mod time differs".
        QString words = entry.words;
        words.replace(QLatin1Char('\n'), QStringLiteral("; "));
        lines.append(displayedName(entry.path) + QStringLiteral(": ") + words);
    }
    // The list is rebuilt whole: a new difference can add words to an entry listed already, not
    // only a new line.
    differences.removeAll();
    differences.addAsLast(lines);
}
