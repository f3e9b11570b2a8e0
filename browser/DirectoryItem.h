#pragma once

#include "browser/BrowserItem.h"

#include <cstdint>
#include <string>

// The record of a directory of the catalogue. Its branch is filled when the user first opens it;
// until then it holds only its first entry, so that the tree offers to open it.
//
// The record points at its catalogue directory, which stays where it is until the records of its
// load are deleted, and keeps no path: its path is that of the records above it, so that a tree
// as deep as a path is long costs no more for each record than a flat one.
class DirectoryItem : public BrowserItem
{
public:
    DirectoryItem(const CatalogueDirectory &directory, ICnrCtl &container);

    const CatalogueDirectory &catalogueDirectory() const { return *directory; }
    // The directory's path from the top of the catalogue, each name followed by "/", made by
    // walking up the records above it.
    std::string path() const;
    // How many entries directly inside are marked; all of them while the directory is marked,
    // whether or not they have records yet.
    std::int32_t markedCount() const { return markedEntries; }
    void changeMarkedCount(std::int32_t delta) { markedEntries += delta; }
    // The catalogue's number of entries directly inside, when the record was made.
    std::int32_t childCount() const { return entries; }

    void setMarkState(int state) override;
    void branchExpanded(ICnrCtl &container) override;
    // Makes every record of the branch that is not there yet, as the user's first opening of it
    // does, without opening it in the view.
    void fillBranch(ICnrCtl &container);

private:
    const CatalogueDirectory *directory;
    std::int32_t markedEntries = 0;
    std::int32_t entries;
    // The whole branch has its records: opening it again adds nothing.
    bool branchFilled = false;
};
