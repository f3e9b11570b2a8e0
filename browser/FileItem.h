#pragma once

#include "browser/BrowserItem.h"

// The icon of a file record of `kind`, marked or not.
IPointerHandle fileIconOf(EntryKind kind, bool marked);

// The record of an entry of the catalogue that is no directory, of any kind (details().kind):
// marked or not, with the icon of its kind. It shows the catalogue's name and details of the
// file, which stay where they are while the record lives.
class FileItem : public BrowserItem
{
public:
    FileItem(const CatalogueFile &file, ICnrCtl &container);

    void setMarkState(int state) override;
};
