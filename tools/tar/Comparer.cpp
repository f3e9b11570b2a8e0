/*
 * Compares archive members with the files on disk and reports what does not match. handle() picks
 * one compare method by the kind of member; that method finds the file through the tree and
 * locate(), reads its status and tests cheap attributes before it reads data. For a regular file,
 * compareContents() carries one position through the file while zerosUpTo() checks the gaps
 * between the member's data blocks and sameBytes() checks the blocks. A difference or an
 * unreachable file sets failure 1 and the run goes on; an archive read error sets failure 2 and
 * returns archiveFailed. The data checks share the buffer fileBytes, so one object can serve one
 * comparison at a time.
 */
#include "tools/tar/Comparer.h"

#include "catalogue/ArchiverWords.h"
#include "catalogue/NameEscape.h"
#include "platform/system/ErrorText.h"
#include "platform/system/FileIo.h"
#include "platform/system/UniqueFd.h"
#include "tools/tar/core/MemberPath.h"

#include <fcntl.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace {

bool allZero(const char *data, std::size_t size)
{
    return std::all_of(data, data + size, [](char c) { return c == 0; });
}

// The archive keeps sub-second times only in pax headers; without them only seconds count.
bool timesDiffer(archive *archive, archive_entry *entry, const struct stat &status)
{
    if (status.st_mtim.tv_sec != archive_entry_mtime(entry))
        return true;
    // Nanoseconds other than zero show that the header stored them, whatever the format says. A
    // file at 10.5 s against a member at 10 s thus differs in a pax interchange archive, but
    // matches where the format is another one and the entry has no nanoseconds.
    const bool subSeconds =
        archive_format(archive) == ARCHIVE_FORMAT_TAR_PAX_INTERCHANGE || archive_entry_mtime_nsec(entry) != 0;
    return subSeconds && status.st_mtim.tv_nsec != archive_entry_mtime_nsec(entry);
}

// Both the size of fileBytes and the upper limit of one read into it: 1 MiB. The reading loops
// clip their counts to it.
constexpr std::size_t compareChunk = 1 << 20;

} // namespace

Comparer::Comparer(Reporter &reporter) : reporter(reporter), fileBytes(compareChunk) {}

void Comparer::differs(const Member &member, std::string_view what)
{
    reporter.difference(member.shownName, what);
    reporter.fail(1);
}

// The warning word depends on the error, the result does not: a missing file sets failure 1 as
// well.
void Comparer::cannot(const Member &member, int error, const std::string &reason)
{
    reporter.memberMessage(member.shownName, error == ENOENT ? std::string(archiverWords::warning) + reason : reason);
    reporter.fail(1);
}

bool Comparer::locate(const std::string &path, const Member &member, Location &location)
{
    std::vector<std::string> components = pathComponents(path);
    if (components.empty())
        components.emplace_back("."); // the top directory itself
    TreeFailure failure;
    // The descriptor stays the tree's own, so callers use it and must not close it.
    location.directory = tree.openParent(components, false, "Cannot stat", failure);
    location.name = components.back();
    if (location.directory >= 0)
        return true;
    cannot(member, failure.error, failure.text);
    return false;
}

bool Comparer::statFile(const std::string &path, const Member &member, struct stat &status, Location &location)
{
    if (!locate(path, member, location))
        return false;
    if (fstatat(location.directory, location.name.c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0)
        return true;
    // Saved at once, because building the message text may change errno.
    const int error = errno;
    cannot(member, error, failureText("Cannot stat", error));
    return false;
}

bool Comparer::statFile(const std::string &path, const Member &member, struct stat &status)
{
    Location location;
    return statFile(path, member, status, location);
}

MemberHandler::Outcome Comparer::handle(archive *archive, archive_entry *entry, const Member &member)
{
    // A hard link is known by its link target and not by its file type, so this has to be asked
    // before the switch.
    if (archive_entry_hardlink(entry) != nullptr) {
        compareHardLink(member);
        return Outcome::next;
    }
    switch (archive_entry_filetype(entry)) {
    case AE_IFDIR:
        compareDirectory(entry, member);
        return Outcome::next;
    case AE_IFLNK:
        compareSymbolicLink(member);
        return Outcome::next;
    case AE_IFCHR:
    case AE_IFBLK:
    case AE_IFIFO:
        compareSpecial(entry, member);
        return Outcome::next;
    // A socket passes without a message and without a look at the disk.
    case AE_IFSOCK:
        return Outcome::next;
    default:
        return compareFile(archive, entry, member);
    }
}

// The tests are independent, so one member can report up to four differences. The mask 07777 keeps
// the permission, set-id and sticky bits and leaves out the file type.
void Comparer::compareOwnerAndTime(archive *archive, archive_entry *entry, const Member &member,
                                   const struct stat &status)
{
    if ((status.st_mode & 07777) != (archive_entry_mode(entry) & 07777))
        differs(member, archiverWords::modeDiffers);
    if (status.st_uid != static_cast<uid_t>(archive_entry_uid(entry)))
        differs(member, archiverWords::uidDiffers);
    if (status.st_gid != static_cast<gid_t>(archive_entry_gid(entry)))
        differs(member, archiverWords::gidDiffers);
    if (timesDiffer(archive, entry, status))
        differs(member, archiverWords::modTimeDiffers);
}

MemberHandler::Outcome Comparer::compareFile(archive *archive, archive_entry *entry, const Member &member)
{
    struct stat status = {};
    Location location;
    if (!statFile(member.path, member, status, location))
        return Outcome::next;
    if (!S_ISREG(status.st_mode)) {
        differs(member, archiverWords::fileTypeDiffers);
        return Outcome::next;
    }
    compareOwnerAndTime(archive, entry, member, status);
    // Unequal sizes settle the matter without reading any data. For a sparse member this is the
    // full size, holes included.
    if (status.st_size != archive_entry_size(entry)) {
        differs(member, archiverWords::sizeDiffers);
        return Outcome::next;
    }
    // O_NOFOLLOW makes the open fail if a symbolic link has taken the file's place since its
    // status was read.
    const UniqueFd file(::openat(location.directory, location.name.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
    if (!file.valid()) {
        reporter.memberMessage(member.shownName, failureText("Cannot open", errno));
        reporter.fail(1);
        return Outcome::next;
    }
    return compareContents(archive, entry, file.get(), member);
}

// Example: position 0, end 10 MiB, and a 10 MiB file with data from 4 to 5 MiB. The first seek
// moves position to 4 MiB, the hole found at 5 MiB limits the reading to 1 MiB, and the next seek
// gives ENXIO, which moves position to the end. With position already at end nothing is read and
// the result is true.
bool Comparer::zerosUpTo(int fd, std::int64_t &position, std::int64_t end)
{
    while (position < end) {
        // What the file holds as a hole reads as zeros: only its data is read. Where the file
        // system cannot tell, all of the file counts as data.
        std::int64_t dataEnd = end;
        const off_t data = lseek(fd, position, SEEK_DATA);
        // ENXIO also comes when position is at or past the end of the file, hence the size check:
        // bytes that are not there do not count as zeros.
        if (data < 0 && errno == ENXIO) {
            // Nothing but a hole from here to the end of the file, unless the file ends before.
            struct stat status = {};
            if (fstat(fd, &status) != 0 || status.st_size < end)
                return false;
            position = end;
            return true;
        }
        if (data >= 0) {
            // The next data may begin beyond the range asked for, so position is held to end.
            position = std::min<std::int64_t>(data, end);
            const off_t hole = lseek(fd, position, SEEK_HOLE);
            // A failed seek gives -1 and leaves dataEnd at end, so the rest of the range is read
            // as data.
            if (hole > position)
                dataEnd = std::min<std::int64_t>(hole, end);
        }
        while (position < dataEnd) {
            const auto count = static_cast<std::size_t>(std::min<std::int64_t>(dataEnd - position, compareChunk));
            if (!readFullyAt(fd, fileBytes.data(), count, position) || !allZero(fileBytes.data(), count))
                return false;
            position += static_cast<std::int64_t>(count);
        }
    }
    return true;
}

// Works in pieces of at most compareChunk: 2.5 MiB are read as 1, 1 and 0.5 MiB. A size of 0 is a
// match without a read.
bool Comparer::sameBytes(int fd, std::int64_t &position, const char *data, std::size_t size)
{
    while (size > 0) {
        const std::size_t count = std::min(size, compareChunk);
        if (!readFullyAt(fd, fileBytes.data(), count, position) || std::memcmp(fileBytes.data(), data, count) != 0)
            return false;
        position += static_cast<std::int64_t>(count);
        data += count;
        size -= count;
    }
    return true;
}

// Example: a member of size 100 with one block of 20 bytes at offset 40. Bytes 0 to 40 must be
// zeros, 40 to 60 must equal the block, and 60 to 100 must be zeros again, which the check after
// the loop sees to. The first mismatch ends the loop; libarchive skips the unread data when the
// next header is read.
MemberHandler::Outcome Comparer::compareContents(archive *archive, archive_entry *entry, int fd, const Member &member)
{
    std::int64_t position = 0; // the file is the same as the member up to here
    bool same = true;
    const void *data = nullptr;
    std::size_t size = 0;
    la_int64_t offset = 0;
    while (same) {
        const int result = archive_read_data_block(archive, &data, &size, &offset);
        if (result == ARCHIVE_EOF)
            break;
        // Warnings still deliver data and pass; what lies below ARCHIVE_WARN is a failure.
        if (result < ARCHIVE_WARN) {
            reporter.memberMessage(member.shownName, archive_error_string(archive));
            reporter.fail(2);
            return Outcome::archiveFailed;
        }
        same = zerosUpTo(fd, position, offset);
        same = same && sameBytes(fd, position, static_cast<const char *>(data), size);
    }
    if (same && !zerosUpTo(fd, position, archive_entry_size(entry)))
        same = false;
    if (!same)
        differs(member, archiverWords::contentsDiffer);
    return Outcome::next;
}

// Owner and time are not compared for a directory, and a wrong type hides a difference in mode.
void Comparer::compareDirectory(archive_entry *entry, const Member &member)
{
    struct stat status = {};
    if (!statFile(member.path, member, status))
        return;
    if (!S_ISDIR(status.st_mode))
        differs(member, archiverWords::fileTypeDiffers);
    else if ((status.st_mode & 07777) != (archive_entry_mode(entry) & 07777))
        differs(member, archiverWords::modeDiffers);
}

void Comparer::compareSymbolicLink(const Member &member)
{
    Location location;
    if (!locate(member.path, member, location))
        return;
    // readlinkat() cuts a long target without telling and adds no terminator. With room to spare,
    // a longer target shows by its length: for a stored name of 5 bytes the buffer has 7, so a
    // target of 9 comes back as 7 bytes and cannot match.
    std::vector<char> target(member.linkName.size() + 2);
    const ssize_t length = readlinkat(location.directory, location.name.c_str(), target.data(), target.size());
    // A file that is not a symbolic link ends here too, with EINVAL, and is reported as unreadable
    // and not as another file type.
    if (length < 0) {
        const int error = errno;
        cannot(member, error, failureText("Cannot readlink", error));
        return;
    }
    if (std::string_view(target.data(), static_cast<std::size_t>(length)) != member.linkName)
        differs(member, archiverWords::symlinkDiffers);
}

void Comparer::compareHardLink(const Member &member)
{
    struct stat file = {};
    struct stat linked = {};
    if (!statFile(member.path, member, file))
        return;
    // The copy changes the shown name, so that a failure to find the link's target is reported
    // under the target's name.
    Member target = member;
    target.shownName = member.linkName;
    if (!statFile(member.linkPath, target, linked))
        return;
    // Two names are one file when device and inode both agree; an inode number alone is unique
    // just within its file system.
    if (file.st_dev != linked.st_dev || file.st_ino != linked.st_ino)
        differs(member, std::string(archiverWords::notLinkedTo) + escapedName(member.linkName));
}

void Comparer::compareSpecial(archive_entry *entry, const Member &member)
{
    struct stat status = {};
    if (!statFile(member.path, member, status))
        return;
    const mode_t type = archive_entry_filetype(entry);
    if ((status.st_mode & S_IFMT) != type) {
        differs(member, archiverWords::fileTypeDiffers);
        return;
    }
    // Another device is one difference, whatever its mode, as GNU tar tells it.
    if (type != AE_IFIFO && (major(status.st_rdev) != archive_entry_rdevmajor(entry) ||
                             minor(status.st_rdev) != archive_entry_rdevminor(entry))) {
        differs(member, archiverWords::deviceNumberDiffers);
        return;
    }
    if ((status.st_mode & 07777) != (archive_entry_mode(entry) & 07777))
        differs(member, archiverWords::modeDiffers);
}
