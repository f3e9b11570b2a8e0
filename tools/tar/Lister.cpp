#include "tools/tar/Lister.h"

#include <charconv>

namespace {

void setOwnerWord(std::string &word, const char *name, la_int64_t id)
{
    if (name != nullptr && *name != '\0') {
        word = name;
        return;
    }
    char digits[24];
    word.assign(digits, std::to_chars(digits, digits + sizeof digits, id).ptr);
}

} // namespace

char memberType(archive_entry *entry)
{
    if (archive_entry_hardlink(entry) != nullptr)
        return 'h';
    switch (archive_entry_filetype(entry)) {
    case AE_IFREG:
        return '-';
    case AE_IFDIR:
        return 'd';
    case AE_IFLNK:
        return 'l';
    case AE_IFCHR:
        return 'c';
    case AE_IFBLK:
        return 'b';
    case AE_IFIFO:
        return 'p';
    case AE_IFSOCK:
        return 's';
    default:
        return '?';
    }
}

Lister::Lister(bool blockNumbers, Reporter &reporter) : blockNumbers(blockNumbers), reporter(reporter) {}

MemberHandler::Outcome Lister::handle(archive *, archive_entry *entry, const Member &member)
{
    listed.type = memberType(entry);
    listed.permissions = archive_entry_perm(entry) & 07777;
    setOwnerWord(listed.owner, archive_entry_uname(entry), archive_entry_uid(entry));
    setOwnerWord(listed.group, archive_entry_gname(entry), archive_entry_gid(entry));
    const la_int64_t size = archive_entry_size(entry);
    listed.size = size > 0 ? static_cast<std::uint64_t>(size) : 0;
    listed.deviceMajor = static_cast<unsigned>(archive_entry_rdevmajor(entry));
    listed.deviceMinor = static_cast<unsigned>(archive_entry_rdevminor(entry));
    listed.modified = archive_entry_mtime(entry);
    listed.name = member.name;
    listed.linkTarget = member.linkName;
    writer.appendLine(reporter.output(), listed, blockNumbers ? std::optional(member.block) : std::nullopt);
    reporter.lineAdded();
    return Outcome::next;
}
