#pragma once

#include "browser/BrowserItem.h"

// The record of a regular file of the catalogue: marked or not.
class FileItem : public BrowserItem
{
public:
    FileItem(std::string_view name, ICnrCtl &container, EntryDetails details = {});
    FileItem(const CatalogueFile &file, ICnrCtl &container) : FileItem(file.name, container, file.details) {}

    void setMarkState(int state) override;
};
