#pragma once

#include <string>
#include <string_view>

// True when `bytes` is a Qt binary resource file (as rcc --binary writes it) whose every tree node,
// name and data block lies inside `bytes`. Qt reads a registered resource file without checking
// that, so a cut or damaged file would make it read past its end; a file that passes this check can
// be registered from memory safely. Compressed data is not unpacked here (Qt refuses data that
// does not unpack), but a block that claims to unpack to more than 64 MiB is refused, since Qt
// would take that much memory for it before it unpacks.
bool isSoundResourceFile(std::string_view bytes);

// Reads the resource file `path` whole into `bytes` when it is a regular file (opened without
// waiting, as FileIo.h's openRegularFile opens), of at most 64 MiB, and sound: false, and `bytes`
// untouched, otherwise. What is read is registered from memory, so that a file cut or changed
// while the program runs does not change what the program reads.
bool readSoundResourceFile(const std::string &path, std::string &bytes);
