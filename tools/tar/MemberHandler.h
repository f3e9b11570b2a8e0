#pragma once

#include <archive.h>
#include <archive_entry.h>

#include <cstdint>
#include <string>

// One selected member, with its names prepared for the file system.
struct Member
{
    std::string storedName;  // as the archive holds it, for messages
    std::string name;        // leading "/" removed: the name that listings show and lists select
    std::string shownName;   // name without trailing "/", for messages about the member
    std::string path;        // where it lies below the current directory (FAT-safe with --fat)
    std::string linkName;    // a hard link's target name (leading "/" removed) or a symbolic link's text
    std::string linkPath;    // a hard link's target path below the current directory
    std::uint64_t block = 0; // 512-byte block of the member's first header
};

// What a run does with each selected member: extract, compare or list it.
class MemberHandler
{
public:
    enum class Outcome {
        next,          // go on with the next member
        archiveFailed, // the archive could not be read on; reported already
    };

    virtual ~MemberHandler() = default;
    virtual Outcome handle(archive *archive, archive_entry *entry, const Member &member) = 0;
    // Called once after the last member.
    virtual void finish() {}
};
