/*
 * Saves the program-wide settings and names, puts defaults in their place for the test, and
 * restores them at the end. The copies are taken in the initialiser list, before the constructor's
 * body overwrites the globals.
 */
#include "tests/support/ProgramStateGuard.h"

#include "browser/CatalogueFileDialog.h"
#include "browser/MarkCounts.h"
#include "catalogue/Catalogue.h"
#include "platform/system/ProgramDirectory.h"
#include "tests/support/TestApplication.h"

#include <gtest/gtest.h>

namespace {

void emptyCatalogue()
{
    // The mark counts are separate globals, so they are set to zero beside the catalogue they
    // describe.
    clearCatalogue();
    markedDirectoryCount = 0;
    markedFileCount = 0;
}

void loadLibrary()
{
    if (!loadBuiltResourceLibrary())
        ADD_FAILURE() << "the build's Kobrant.dll cannot be loaded";
}

} // namespace

ProgramStateGuard::ProgramStateGuard()
    : savedSettings(settings), savedProgramDirectory(programDirectory), savedCatalogueFileName(catalogueFileName)
{
    ensureTestApplication();
    loadLibrary();
    settings = Settings{};
    catalogueFileName.clear();
    emptyCatalogue();
}

ProgramStateGuard::~ProgramStateGuard()
{
    emptyCatalogue();
    catalogueFileName = savedCatalogueFileName;
    programDirectory = savedProgramDirectory;
    settings = savedSettings;
    loadLibrary();
}
