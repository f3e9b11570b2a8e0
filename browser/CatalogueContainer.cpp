#include "browser/CatalogueContainer.h"

#include "platform/ICnrModel.h"

#include <QSize>

CatalogueContainer::CatalogueContainer(IFrameWindow &browser, int id) : ICnrCtl(browser, id)
{
    setIconSize(QSize(25, 25));
    showTreeLines();
    const Qt::Alignment right = Qt::AlignRight | Qt::AlignVCenter;
    const Qt::Alignment left = Qt::AlignLeft | Qt::AlignVCenter;
    // Centred, the times keep a gap to the sizes on their left, which are right-aligned.
    const Qt::Alignment centred = Qt::AlignHCenter | Qt::AlignVCenter;
    setColumns({
        {QStringLiteral("Name"), QString(), left, QString()},
        {QStringLiteral("Size"),
         QStringLiteral("Sizes in units of 1,000 bytes (1 KB = 1,000 bytes); a directory shows all files below it. "
                        "The exact size is in each entry's tool tip."),
         right, QStringLiteral("999.9 MB")},
        {QStringLiteral("Modified"), QStringLiteral("The time of the last change as the catalogue lists it"), centred,
         QStringLiteral("2024-12-31 23:59")},
    });
}
