#pragma once

#include "platform/ICnrCtl.h"

// The browser's tree of the catalogue, control 301 of its template: tree lines and records with
// 25 by 25 pixel icons, in the columns Name, Size and Modified under a heading. It owns its records.
// A tree that only shows may refuse marks.
class CatalogueContainer : public ICnrCtl
{
public:
    CatalogueContainer(IFrameWindow &browser, int id);
    // The same tree in `view`, which it takes over.
    explicit CatalogueContainer(QTreeView *view);

    // Its records take no marks from now on: opening one changes nothing.
    void refuseMarks() { marksTaken = false; }
    bool takesMarks() const { return marksTaken; }

private:
    void setUpColumns();

    bool marksTaken = true;
};
