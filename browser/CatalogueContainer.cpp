/*
 * Gives a catalogue tree its look. Both constructors end in setUpColumns, so a tree made from a
 * window's control and one that takes over a view get the same icon size, lines and columns.
 */
#include "browser/CatalogueContainer.h"

#include "browser/EntryText.h"
#include "platform/ICnrModel.h"
#include "platform/IResourceLibrary.h"

#include <QSize>

namespace {

constexpr int nameString = 538;
constexpr int sizeString = 539;
constexpr int sizeTipString = 540;
constexpr int modifiedString = 541;
constexpr int modifiedTipString = 542;

} // namespace

CatalogueContainer::CatalogueContainer(IFrameWindow &browser, int id) : ICnrCtl(browser, id)
{
    setUpColumns();
}

CatalogueContainer::CatalogueContainer(QTreeView *view) : ICnrCtl(view)
{
    setUpColumns();
}

void CatalogueContainer::setUpColumns()
{
    setIconSize(QSize(25, 25));
    showTreeLines();
    const Qt::Alignment right = Qt::AlignRight | Qt::AlignVCenter;
    const Qt::Alignment left = Qt::AlignLeft | Qt::AlignVCenter;
    // Centred, the times keep a gap to the sizes on their left, which are right-aligned.
    const Qt::Alignment centred = Qt::AlignHCenter | Qt::AlignVCenter;
    // Each entry holds a heading, its tip, the alignment and a sample text; Name has no tip and
    // passes an empty QString. The size sample goes through readableSize, so it follows any change
    // in how that function writes sizes.
    setColumns({
        {IResourceLibrary::loadString(nameString), QString(), left, QStringLiteral("holiday-photos.tar")},
        {IResourceLibrary::loadString(sizeString), IResourceLibrary::loadString(sizeTipString), right,
         readableSize(999'900'000)},
        {IResourceLibrary::loadString(modifiedString), IResourceLibrary::loadString(modifiedTipString), centred,
         QStringLiteral("2024-12-31 23:59")},
    });
}
