#pragma once

#include "browser/BrowserItem.h"

// The record of a regular file of the catalogue: marked or not.
class FileItem : public BrowserItem
{
public:
    FileItem(std::string_view name, ICnrCtl &container);

    void setMarkState(int state) override;
};
