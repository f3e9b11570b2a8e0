#include "tools/tar/Comparer.h"

#include "catalogue/NameEscape.h"
#include "platform/system/ErrorText.h"
#include "platform/system/FileIo.h"
#include "platform/system/UniqueFd.h"

#include <fcntl.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace {

std::string diskPath(const Member &member)
{
    return member.path.empty() ? "." : member.path;
}

bool allZero(const char *data, std::size_t size)
{
    return std::all_of(data, data + size, [](char c) { return c == 0; });
}

// The archive keeps sub-second times only in pax headers; without them only seconds count.
bool timesDiffer(archive *archive, archive_entry *entry, const struct stat &status)
{
    if (status.st_mtim.tv_sec != archive_entry_mtime(entry))
        return true;
    const bool subSeconds =
        archive_format(archive) == ARCHIVE_FORMAT_TAR_PAX_INTERCHANGE || archive_entry_mtime_nsec(entry) != 0;
    return subSeconds && status.st_mtim.tv_nsec != archive_entry_mtime_nsec(entry);
}

constexpr std::size_t compareChunk = 1 << 20;

} // namespace

Comparer::Comparer(Reporter &reporter) : reporter(reporter), fileBytes(compareChunk) {}

void Comparer::differs(const Member &member, std::string_view what)
{
    reporter.difference(member.shownName, what);
    reporter.fail(1);
}

bool Comparer::statFile(const std::string &path, const Member &member, struct stat &status)
{
    if (lstat(path.c_str(), &status) == 0)
        return true;
    const int error = errno;
    const std::string reason = failureText("Cannot stat", error);
    reporter.memberMessage(member.shownName, error == ENOENT ? "Warning: " + reason : reason);
    reporter.fail(1);
    return false;
}

MemberHandler::Outcome Comparer::handle(archive *archive, archive_entry *entry, const Member &member)
{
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
    case AE_IFSOCK:
        return Outcome::next;
    default:
        return compareFile(archive, entry, member);
    }
}

void Comparer::compareOwnerAndTime(archive *archive, archive_entry *entry, const Member &member,
                                   const struct stat &status)
{
    if ((status.st_mode & 07777) != (archive_entry_mode(entry) & 07777))
        differs(member, "Mode differs");
    if (status.st_uid != static_cast<uid_t>(archive_entry_uid(entry)))
        differs(member, "Uid differs");
    if (status.st_gid != static_cast<gid_t>(archive_entry_gid(entry)))
        differs(member, "Gid differs");
    if (timesDiffer(archive, entry, status))
        differs(member, "Mod time differs");
}

MemberHandler::Outcome Comparer::compareFile(archive *archive, archive_entry *entry, const Member &member)
{
    const std::string path = diskPath(member);
    struct stat status = {};
    if (!statFile(path, member, status))
        return Outcome::next;
    if (!S_ISREG(status.st_mode)) {
        differs(member, "File type differs");
        return Outcome::next;
    }
    compareOwnerAndTime(archive, entry, member, status);
    if (status.st_size != archive_entry_size(entry)) {
        differs(member, "Size differs");
        return Outcome::next;
    }
    const UniqueFd file(::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
    if (!file.valid()) {
        reporter.memberMessage(member.shownName, failureText("Cannot open", errno));
        reporter.fail(1);
        return Outcome::next;
    }
    return compareContents(archive, entry, file.get(), member);
}

MemberHandler::Outcome Comparer::compareContents(archive *archive, archive_entry *entry, int fd, const Member &member)
{
    std::int64_t position = 0; // the file is the same as the member up to here
    bool same = true;
    const auto compareWith = [&](const char *data, std::int64_t end) {
        while (same && position < end) {
            const auto count = static_cast<std::size_t>(std::min<std::int64_t>(end - position, compareChunk));
            same =
                readFullyAt(fd, fileBytes.data(), count, position) &&
                (data == nullptr ? allZero(fileBytes.data(), count) : std::memcmp(fileBytes.data(), data, count) == 0);
            position += static_cast<std::int64_t>(count);
            if (data != nullptr)
                data += count;
        }
    };
    const void *data = nullptr;
    std::size_t size = 0;
    la_int64_t offset = 0;
    while (same) {
        const int result = archive_read_data_block(archive, &data, &size, &offset);
        if (result == ARCHIVE_EOF)
            break;
        if (result < ARCHIVE_WARN) {
            reporter.memberMessage(member.shownName, archive_error_string(archive));
            reporter.fail(2);
            return Outcome::archiveFailed;
        }
        compareWith(nullptr, offset);
        position = offset;
        compareWith(static_cast<const char *>(data), offset + static_cast<std::int64_t>(size));
    }
    compareWith(nullptr, archive_entry_size(entry));
    if (!same)
        differs(member, "Contents differ");
    return Outcome::next;
}

void Comparer::compareDirectory(archive_entry *entry, const Member &member)
{
    struct stat status = {};
    if (!statFile(diskPath(member), member, status))
        return;
    if (!S_ISDIR(status.st_mode))
        differs(member, "File type differs");
    else if ((status.st_mode & 07777) != (archive_entry_mode(entry) & 07777))
        differs(member, "Mode differs");
}

void Comparer::compareSymbolicLink(const Member &member)
{
    std::vector<char> target(member.linkName.size() + 2);
    const ssize_t length = readlink(diskPath(member).c_str(), target.data(), target.size());
    if (length < 0) {
        const int error = errno;
        const std::string reason = failureText("Cannot readlink", error);
        reporter.memberMessage(member.shownName, error == ENOENT ? "Warning: " + reason : reason);
        reporter.fail(1);
        return;
    }
    if (std::string_view(target.data(), static_cast<std::size_t>(length)) != member.linkName)
        differs(member, "Symlink differs");
}

void Comparer::compareHardLink(const Member &member)
{
    struct stat file = {};
    struct stat linked = {};
    if (!statFile(diskPath(member), member, file))
        return;
    Member target = member;
    target.shownName = member.linkName;
    if (!statFile(member.linkPath.empty() ? "." : member.linkPath, target, linked))
        return;
    if (file.st_dev != linked.st_dev || file.st_ino != linked.st_ino)
        differs(member, "Not linked to " + escapedName(member.linkName));
}

void Comparer::compareSpecial(archive_entry *entry, const Member &member)
{
    struct stat status = {};
    if (!statFile(diskPath(member), member, status))
        return;
    const mode_t type = archive_entry_filetype(entry);
    if ((status.st_mode & S_IFMT) != type) {
        differs(member, "File type differs");
        return;
    }
    if (type != AE_IFIFO && (major(status.st_rdev) != archive_entry_rdevmajor(entry) ||
                             minor(status.st_rdev) != archive_entry_rdevminor(entry)))
        differs(member, "Device number differs");
    if ((status.st_mode & 07777) != (archive_entry_mode(entry) & 07777))
        differs(member, "Mode differs");
}
