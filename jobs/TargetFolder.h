#pragma once

#include "platform/system/SystemResult.h"
#include "platform/system/UniqueFd.h"

#include <QString>

#include <cstdint>
#include <string>
#include <string_view>

// Whether this user may write into `folder`: the errno value that writing would fail with when not.
SystemResult<void> folderWriteError(const std::string &folder);

// Whether `folder` (a full path) is the root or one of the folders of the running system that a
// restore would overwrite: /usr, /etc, /var, /boot, /bin, /lib, /sbin, /opt, however written
// ("/usr/", "//etc/.") and also when it is reached through a symbolic link.
bool isSystemFolder(const std::string &folder);

// Counts the files of a restore that are in `folder` already, by their paths below it, with one
// lstat each: whatever is there by that name counts, links and pipes too, unless it is a directory.
// Nothing counts when the folder cannot be opened.
class ExistingFileCounter
{
public:
    explicit ExistingFileCounter(const std::string &folder);

    // The file `fileName` in the directory whose path below the folder is `directoryPath` ("docs/",
    // empty at the top).
    void countFile(std::string_view directoryPath, std::string_view fileName);
    // False when no file below `directoryPath` ("docs/", empty for the folder itself) can be there:
    // it is not a directory in the folder (a link to one is), or it cannot be reached. One lookup
    // then saves one for every file below, as when a restore goes into a new or empty folder.
    bool mayHoldFiles(std::string_view directoryPath);
    std::uint64_t count() const { return existing; }

private:
    const UniqueFd folder;
    // The path being looked up, which keeps its room from file to file.
    std::string name;
    std::uint64_t existing = 0;
};

// The questions and the message before an extraction.
QString createFolderQuestion(const std::string &folder);
QString systemFolderQuestion(std::uint64_t files, const std::string &folder);
QString existingFilesQuestion(std::uint64_t existing, const std::string &folder);
