#pragma once

#include "tools/tar/MemberHandler.h"
#include "tools/tar/Reporter.h"

#include <sys/stat.h>

#include <string_view>
#include <vector>

// Compares members with the files below the current directory and reports what differs in GNU
// tar's words: "Mode differs", "Uid differs", "Gid differs", "Mod time differs", "Size differs",
// "Contents differ", "Symlink differs", "File type differs", "Not linked to ...", and a missing
// file as "Warning: Cannot stat: No such file or directory". Each difference makes the result 1.
class Comparer : public MemberHandler
{
public:
    explicit Comparer(Reporter &reporter);

    Outcome handle(archive *archive, archive_entry *entry, const Member &member) override;

private:
    Outcome compareFile(archive *archive, archive_entry *entry, const Member &member);
    void compareDirectory(archive_entry *entry, const Member &member);
    void compareSymbolicLink(const Member &member);
    void compareHardLink(const Member &member);
    void compareSpecial(archive_entry *entry, const Member &member);

    // Reads the file's status without following a symbolic link; reports why it cannot.
    bool statFile(const std::string &path, const Member &member, struct stat &status);
    void compareOwnerAndTime(archive *archive, archive_entry *entry, const Member &member, const struct stat &status);
    // Compares the member's data, holes of a sparse member as zeros, with the open file.
    Outcome compareContents(archive *archive, archive_entry *entry, int fd, const Member &member);

    void differs(const Member &member, std::string_view what);

    Reporter &reporter;
    std::vector<char> fileBytes;
};
