#pragma once

#include "platform/ICnrCtl.h"

// The browser's tree of the catalogue, control 301 of its template: tree lines and records with
// 25 by 25 pixel icons, in the columns Name, Size and Modified under a heading. It owns its records.
class CatalogueContainer : public ICnrCtl
{
public:
    CatalogueContainer(IFrameWindow &browser, int id);
};
