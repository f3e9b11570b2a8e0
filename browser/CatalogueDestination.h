#pragma once

#include <string>
#include <string_view>

// Where the catalogue made from an archive is written.

// The catalogue's file name for an archive: its file name without its extension, and without
// ".tar" before a compressor's extension, with ".dir" (home.tar and home.tar.gz give home.dir,
// /dev/nst0 gives nst0.dir). A name that is only an extension keeps it ("..dir" is no name).
std::string catalogueNameFor(std::string_view archivePath);

// The folder of the cache that takes catalogues whose archive's folder cannot be written:
// `cacheHome` (XDG_CACHE_HOME) when it is an absolute path, else `home`/.cache, with "/kobrant".
// Empty when neither is absolute.
std::string catalogueCacheFolder(const char *cacheHome, const char *home);

// The path to write the archive's catalogue to: next to the archive when its folder (a regular
// file's) can be written, else in catalogueCacheFolder, which is made (mode 0700) when missing.
// Empty when there is no such place.
std::string catalogueDestinationFor(const std::string &archivePath);
