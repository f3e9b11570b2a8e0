#pragma once

#include <array>
#include <string_view>

// The words of the archiver's output that Kobrant reads back, in one place for both ends: TAR.EXE
// writes them; the job's output list, its progress and the differences after a compare read them.
// A member's line is its escaped name; a message is the prefix and its text, "name: text" where it
// is about a member.
namespace archiverWords {

inline constexpr std::string_view prefix = "TAR.EXE: ";
// Between a member's name and what is said of it.
inline constexpr std::string_view nameEnd = ": ";

// A compare's line for a member that differs is "name: " and one of these.
inline constexpr std::string_view modeDiffers = "Mode differs";
inline constexpr std::string_view uidDiffers = "Uid differs";
inline constexpr std::string_view gidDiffers = "Gid differs";
inline constexpr std::string_view modTimeDiffers = "Mod time differs";
inline constexpr std::string_view fileTypeDiffers = "File type differs";
inline constexpr std::string_view sizeDiffers = "Size differs";
inline constexpr std::string_view contentsDiffer = "Contents differ";
inline constexpr std::string_view deviceNumberDiffers = "Device number differs";
inline constexpr std::string_view symlinkDiffers = "Symlink differs";
inline constexpr std::array<std::string_view, 9> differences = {
    modeDiffers, uidDiffers,     gidDiffers,          modTimeDiffers, fileTypeDiffers,
    sizeDiffers, contentsDiffer, deviceNumberDiffers, symlinkDiffers,
};
// ... or this, followed by the escaped name of the hard link's target.
inline constexpr std::string_view notLinkedTo = "Not linked to ";

// What begins a message that the archiver went on after.
inline constexpr std::string_view warning = "Warning: ";
// The message of a compared member whose file is not there, after "name: ".
inline constexpr std::string_view missingFile = "Warning: Cannot stat: No such file or directory";
// The messages of a member kept as it was on disk: "name: " and this, or the name between these two.
inline constexpr std::string_view existingKept = "skipping existing file";
inline constexpr std::string_view newerKeptStart = "Current '";
inline constexpr std::string_view newerKeptEnd = "' is newer or same age";
// Messages that tell of something the archiver did on its own and went on.
inline constexpr std::string_view leadingSlashRemoved = "Removing leading `/' from member names";
inline constexpr std::string_view leadingSlashRemovedFromLinks = "Removing leading `/' from hard link targets";

// While the environment variable readReportVariable is "1", the archiver tells every second how far
// it has read the archive, on standard error, in a line of its own: the prefix, this, and the bytes
// of the archive read so far in decimal (of a compressed archive, the compressed bytes), as in
// "TAR.EXE: Archive read: 1048576". Nothing else about the run changes.
inline constexpr std::string_view archiveRead = "Archive read: ";
inline constexpr char readReportVariable[] = "TAR_EXE_READ_REPORT";

} // namespace archiverWords
