#pragma once

#include <QByteArray>

// True when `bytes` is a Qt binary resource file (as rcc --binary writes it) whose every tree node,
// name and data block lies inside `bytes`. Qt reads a registered resource file without checking
// that, so a cut or damaged file would make it read past its end; a file that passes this check can
// be registered from memory safely. Compressed data is not unpacked here (Qt refuses data that
// does not unpack), but a block that claims to unpack to more than 64 MiB is refused, since Qt
// would take that much memory for it before it unpacks.
bool isSoundResourceFile(const QByteArray &bytes);
