#include "browser/CatalogueFileDialog.h"

#include <gtest/gtest.h>

namespace {

// The options' mask wins where it names a folder; the folder of the last catalogue stands in for
// "/" and for a mask without a folder.
TEST(CatalogueDialogStartTest, TheLastCatalogueFolderStandsInForAMaskWithoutOne)
{
    struct Case
    {
        std::string mask;
        std::string lastFolder;
        std::string start;
    };
    const Case cases[] = {
        {"/*.dir", "/backup/caf\xe9", "/backup/caf\xe9/*.dir"},
        {"/*.dir", "/backup/", "/backup/*.dir"},
        {"/*.dir", "", "/*.dir"},
        {"*.dir", "/backup", "/backup/*.dir"},
        {"/", "/backup", "/backup/"},
        {"/srv/catalogues/*.dir", "/backup", "/srv/catalogues/*.dir"},
        {"/srv/catalogues/home.dir", "/backup", "/srv/catalogues/home.dir"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(catalogueDialogStart(c.mask, c.lastFolder), c.start) << c.mask << " " << c.lastFolder;
}

} // namespace
