#pragma once

#include "browser/BrowserItem.h"

// The icon of a file record of `kind`, marked or not.
IPointerHandle fileIconOf(EntryKind kind, bool marked);

// The record of an entry of the catalogue that is no directory, of any kind (details().kind):
// marked or not, with the icon of its kind.
class FileItem : public BrowserItem
{
public:
    FileItem(std::string_view name, ICnrCtl &container, EntryDetails details = {});
    FileItem(const CatalogueFile &file, ICnrCtl &container) : FileItem(file.name, container, file.details) {}

    void setMarkState(int state) override;
};
