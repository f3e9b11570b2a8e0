#include "browser/DifferencesView.h"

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

DifferencesView::DifferencesView(IFrameWindow &browser, ICnrCtl &container)
    : onlyDifferences(browser, onlyDifferencesId), differences(browser.control<QListView>(differencesId)),
      differencesView(browser.control<QListView>(differencesId)), container(container)
{
    differencesView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    differencesView->hide();
    onlyDifferences.disable();
    connect(onlyDifferences.widget(), &QCheckBox::toggled, this, [this](bool on) { showOnlyDifferences(on); });
    connect(&compareDifferences(), &DifferenceTable::changed, this, [this] { tableChanged(); });
}

void DifferencesView::tableChanged()
{
    const bool any = !compareDifferences().empty();
    if (!any)
        onlyDifferences.deselect();
    onlyDifferences.enable(any);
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
        QString words = entry.words;
        words.replace(QLatin1Char('\n'), QStringLiteral("; "));
        lines.append(displayedName(entry.path) + QStringLiteral(": ") + words);
    }
    differences.removeAll();
    differences.addAsLast(lines);
}
