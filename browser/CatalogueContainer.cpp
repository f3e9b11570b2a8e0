#include "browser/CatalogueContainer.h"

#include <QSize>

CatalogueContainer::CatalogueContainer(IFrameWindow &browser, int id) : ICnrCtl(browser, id)
{
    setIconSize(QSize(25, 25));
    showTreeLines();
}
