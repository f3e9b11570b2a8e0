#pragma once

#include "platform/system/SystemResult.h"

#include <QString>

#include <cstdint>
#include <string>

class ICnrCtl;

// Whether this user may write into `folder`: the errno value that writing would fail with when not.
SystemResult<void> folderWriteError(const std::string &folder);

// Whether `folder` (a full path) is the root or one of the folders of the running system that a
// restore would overwrite: /usr, /etc, /var, /boot, /bin, /lib, /sbin, /opt, however written
// ("/usr/", "//etc/.") and also when it is reached through a symbolic link.
bool isSystemFolder(const std::string &folder);

// How many of the files the browser's marks put in the list file exist in `folder` already, with
// one lstat each: a marked file, and every file below a marked directory in the catalogue. Reads
// the catalogue: call it where no load is rewriting it.
std::uint64_t countExistingFiles(const ICnrCtl &container, const std::string &folder);

// The questions and the message before an extraction.
QString createFolderQuestion(const std::string &folder);
QString systemFolderQuestion(std::uint64_t files, const std::string &folder);
QString existingFilesQuestion(std::uint64_t existing, const std::string &folder);
