#pragma once

#include "tools/tar/MemberHandler.h"
#include "tools/tar/Reporter.h"
#include "tools/tar/TargetTree.h"

#include <sys/stat.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Compares members with the files below the current directory and reports what differs in GNU
// tar's words: "Mode differs", "Uid differs", "Gid differs", "Mod time differs", "Size differs",
// "Contents differ", "Symlink differs", "File type differs", "Not linked to ...", and a missing
// file as "Warning: Cannot stat: No such file or directory". Each difference makes the result 1.
// The files are found as extraction finds them, one directory at a time from the top without
// following a symbolic link: a member below a symbolic link is not compared with what the link
// leads to.
class Comparer : public MemberHandler
{
public:
    explicit Comparer(Reporter &reporter);

    Outcome handle(archive *archive, archive_entry *entry, const Member &member) override;

private:
    // Where a member's file lies: its directory, owned by the tree, and its name in it.
    struct Location
    {
        int directory = -1;
        std::string name;
    };

    Outcome compareFile(archive *archive, archive_entry *entry, const Member &member);
    void compareDirectory(archive_entry *entry, const Member &member);
    void compareSymbolicLink(const Member &member);
    void compareHardLink(const Member &member);
    void compareSpecial(archive_entry *entry, const Member &member);

    // Finds the directory that holds the path; reports why it cannot.
    bool locate(const std::string &path, const Member &member, Location &location);
    // Reads the file's status without following a symbolic link; reports why it cannot.
    bool statFile(const std::string &path, const Member &member, struct stat &status, Location &location);
    bool statFile(const std::string &path, const Member &member, struct stat &status);
    void compareOwnerAndTime(archive *archive, archive_entry *entry, const Member &member, const struct stat &status);
    // Compares the member's data, holes of a sparse member as zeros, with the open file.
    Outcome compareContents(archive *archive, archive_entry *entry, int fd, const Member &member);
    // True when the file holds only zeros from position up to end; moves position on.
    bool zerosUpTo(int fd, std::int64_t &position, std::int64_t end);
    // True when the file holds the data at position; moves position on.
    bool sameBytes(int fd, std::int64_t &position, const char *data, std::size_t size);

    void differs(const Member &member, std::string_view what);
    // Reports what could not be done; a missing file only as a warning, as GNU tar does.
    void cannot(const Member &member, int error, const std::string &reason);

    Reporter &reporter;
    TargetTree tree;
    std::vector<char> fileBytes;
};
