#pragma once

#include <optional>
#include <string>

class QMimeData;

// The catalogue file that a drag carries: one local file, named by its path in the local
// encoding. Nothing for several files, a remote address, or no file at all.
std::optional<std::string> droppedCatalogueFile(const QMimeData *data);
