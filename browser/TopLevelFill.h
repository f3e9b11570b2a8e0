#pragma once

class ICnrCtl;

// Puts the catalogue's top level into `container`: every top-level directory, each with its
// first entry below it (its first subdirectory, or else its first file) so that the tree offers
// to open it, and then the top-level files. Every record is unmarked.
void fillTopLevel(ICnrCtl &container);
