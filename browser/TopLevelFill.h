#pragma once

class DirectoryItem;
class ICnrCtl;
class ICnrObj;
struct CatalogueDirectory;

// Puts the catalogue's top level into `container`: every top-level directory, each with its
// first entry below it (its first subdirectory, or else its first file) so that the tree offers
// to open it, and then the top-level files. Every record is unmarked.
void fillTopLevel(ICnrCtl &container);

// As fillTopLevel, for what lies directly in `directory`, below the record `parent` (nullptr:
// at the top).
void fillLevel(ICnrCtl &container, const CatalogueDirectory &directory, ICnrObj *parent);

// Adds the record of `directory` below `parent` (nullptr: at the top), with its first entry
// below it; gives the record.
DirectoryItem *addDirectoryRecord(ICnrCtl &container, const CatalogueDirectory &directory, ICnrObj *parent);
