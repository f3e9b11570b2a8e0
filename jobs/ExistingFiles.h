#pragma once

// What an extraction does with a marked file that is already in the folder restored into.
enum class ExistingFiles {
    replace,      // the archived file replaces it
    keepExisting, // it stays: TAR.EXE --skip-old-files
    keepNewer,    // it stays when it is newer than the archived one: TAR.EXE --keep-newer-files
    cancel,       // the job does not start
};
