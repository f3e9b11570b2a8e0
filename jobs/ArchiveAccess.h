#pragma once

#include <string>

// What a job finds of its archive before it starts.
struct ArchiveAccess
{
    // 0 when the archive can be opened for reading; else the errno value that tells why not
    // (EISDIR for a folder).
    int error = 0;
    // A regular file: one that has no tape to rewind.
    bool regularFile = false;
};

// Looks at the archive `path` without reading from it: a regular file or a device is opened and
// closed again (without waiting for a device that is not ready), a named pipe or a socket is only
// checked for read permission, so that no writer at its other end sees a reader come and go.
ArchiveAccess probeArchive(const std::string &path);
