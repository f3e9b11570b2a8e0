#include "tools/tar/MemberRun.h"

#include "catalogue/ArchiverWords.h"
#include "catalogue/NameEscape.h"
#include "tools/tar/core/FatName.h"
#include "tools/tar/core/MemberPath.h"

MemberRun::MemberRun(const TarOptions &options, NameList *names, MemberHandler &handler, Reporter &reporter)
    : options(options), names(names), handler(handler), reporter(reporter)
{}

bool MemberRun::skipDamagedHeader(ArchiveReader &reader, Damage &damage)
{
    // The reader moves on block by block; one message tells of a whole damaged stretch.
    const la_int64_t position = archive_filter_bytes(reader.handle(), -1);
    reporter.fail(2);
    if (position == damage.position) {
        reporter.message(reader.errorText());
        return false;
    }
    damage.position = position;
    if (!damage.skipping) {
        reporter.message(reader.errorText());
        reporter.message("Skipping to next header");
    }
    damage.skipping = true;
    return true;
}

void MemberRun::reportWarning(ArchiveReader &reader, archive_entry *entry)
{
    const char *name = archive_entry_pathname(entry);
    reporter.memberMessage(name != nullptr ? name : "", reader.errorText());
    reporter.fail(1);
}

void MemberRun::reportNotices(ArchiveReader &reader, archive_entry *entry)
{
    // As with a header that libarchive warns of, the member is read on and the run ends with at least 1.
    const char *name = archive_entry_pathname(entry);
    for (const std::string &notice : reader.headerNotices()) {
        reporter.memberMessage(name != nullptr ? name : "", notice);
        reporter.fail(1);
    }
}

void MemberRun::readAll(ArchiveReader &reader)
{
    archive *archive = reader.handle();
    bool first = true;
    Damage damage;
    for (;;) {
        archive_entry *entry = nullptr;
        const int result = reader.nextHeader(entry);
        if (result == ARCHIVE_EOF) {
            if (first && archive_format(archive) == ARCHIVE_FORMAT_EMPTY) {
                reporter.message("This does not look like a tar archive");
                reporter.fail(2);
            }
            return;
        }
        if (result == ARCHIVE_RETRY) {
            if (!skipDamagedHeader(reader, damage))
                return;
            continue;
        }
        if (result == ARCHIVE_FATAL) {
            reporter.message(reader.errorText());
            reporter.fail(2);
            return;
        }
        first = false;
        damage.skipping = false;
        if (result == ARCHIVE_WARN)
            reportWarning(reader, entry);
        reportNotices(reader, entry);
        if (process(reader, entry, 0) == Step::stop)
            return;
    }
}

bool MemberRun::readOne(ArchiveReader &reader, std::int64_t start)
{
    archive_entry *entry = nullptr;
    const int result = reader.nextHeader(entry);
    if (result < ARCHIVE_WARN || result == ARCHIVE_EOF) {
        // The member was there when it was planned; an archive file can shrink under a run.
        reporter.message(result == ARCHIVE_EOF ? "The archive ends before a member it held" : reader.errorText());
        reporter.fail(2);
        return false;
    }
    if (result == ARCHIVE_WARN)
        reportWarning(reader, entry);
    reportNotices(reader, entry);
    return process(reader, entry, start) == Step::next;
}

bool MemberRun::prepare(archive_entry *entry)
{
    const char *stored = archive_entry_pathname(entry);
    if (stored == nullptr) {
        reporter.message("A member without a name; skipped");
        reporter.fail(2);
        return false;
    }
    member.storedName.assign(stored);
    member.name.assign(stored);
    member.linkName.clear();
    member.path.clear();
    member.linkPath.clear();
    if (stripLeadingSlashes(member.name) && !toldLeadingSlash) {
        reporter.message(archiverWords::leadingSlashRemoved);
        toldLeadingSlash = true;
    }
    if (const char *hardLink = archive_entry_hardlink(entry)) {
        member.linkName.assign(hardLink);
        if (stripLeadingSlashes(member.linkName) && !toldLinkLeadingSlash) {
            reporter.message(archiverWords::leadingSlashRemovedFromLinks);
            toldLinkLeadingSlash = true;
        }
    } else if (const char *symbolicLink = archive_entry_symlink(entry)) {
        member.linkName.assign(symbolicLink);
    }
    const std::size_t end = member.name.find_last_not_of('/');
    member.shownName.assign(member.name, 0, end == std::string::npos ? 0 : end + 1);
    return !member.name.empty();
}

bool MemberRun::refused(const Member &member, bool hardLink)
{
    if (hasDotDotComponent(member.name)) {
        reporter.memberMessage(member.storedName, "Member name contains '..'");
    } else if (hardLink && hasDotDotComponent(member.linkName)) {
        reporter.memberMessage(member.storedName,
                               "Cannot hard link to '" + escapedName(member.linkName) + "': Link target contains '..'");
    } else {
        return false;
    }
    reporter.fail(1);
    return true;
}

MemberRun::Step MemberRun::process(ArchiveReader &reader, archive_entry *entry, std::int64_t start)
{
    if (!prepare(entry))
        return Step::next;
    if (names != nullptr && !names->select(member.name))
        return Step::next;
    member.block = static_cast<std::uint64_t>(start + reader.headerOffset()) / 512;
    if (options.mode != TarMode::list) {
        const bool hardLink = archive_entry_hardlink(entry) != nullptr;
        if (refused(member, hardLink))
            return Step::next;
        member.path.assign(options.fatNames ? fatSafePath(member.name) : member.name);
        if (hardLink)
            member.linkPath.assign(options.fatNames ? fatSafePath(member.linkName) : member.linkName);
        if (options.verbose)
            reporter.memberLine(member.storedName);
    }
    return handler.handle(reader.handle(), entry, member) == MemberHandler::Outcome::next ? Step::next : Step::stop;
}
