#pragma once

#include "browser/BrowserItem.h"

#include <cstdint>
#include <string>
#include <string_view>

struct CatalogueDirectory;

// The record of a directory of the catalogue. Its branch is filled when the user first opens it;
// until then it holds only its first entry, so that the tree offers to open it.
class DirectoryItem : public BrowserItem
{
public:
    // `path` is the directory's path from the top of the catalogue, each name followed by "/".
    DirectoryItem(std::string_view name, std::string_view path, ICnrCtl &container, std::int32_t childCount,
                  EntryDetails details = {});

    std::string_view path() const { return directoryPath; }
    // How many entries directly inside are marked; all of them while the directory is marked,
    // whether or not they have records yet.
    std::int32_t markedCount() const { return markedEntries; }
    void changeMarkedCount(std::int32_t delta) { markedEntries += delta; }
    // The catalogue's number of entries directly inside, when the record was made.
    std::int32_t childCount() const { return entries; }

    void setMarkState(int state) override;
    void branchExpanded(ICnrCtl &container) override;

private:
    void fillBranch(ICnrCtl &container, const CatalogueDirectory &directory);

    std::string directoryPath;
    std::int32_t markedEntries = 0;
    std::int32_t entries;
};
