/*
 * Extracts members so that a regular file appears under its name only once its data is complete.
 * handle() takes members in archive order, settles name clashes and existing files, opens the
 * parent directory and picks a method by type. The calling thread writes a file's data, usually
 * into a file without a name, and queues it for the placer, whose worker sets attributes, links
 * the name and prepares a spare file for the next member. Members that cannot share the queued
 * files' directory wait for the queue to empty first. The threads meet in the spare, guarded by
 * spareMutex, and in spareWanted. Directory attributes are gathered on the way and set by
 * finish(), which has to follow the last member.
 */
#include "tools/tar/Extractor.h"

#include "catalogue/ArchiverWords.h"
#include "catalogue/NameEscape.h"
#include "platform/system/ErrorText.h"
#include "platform/system/FileIo.h"
#include "tools/tar/PendingTemp.h"
#include "tools/tar/core/FatName.h"
#include "tools/tar/core/MemberPath.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>

namespace {

// Limits how many taken names makeTemporary() tries before it gives up with errno still at EEXIST.
constexpr int temporaryAttempts = 100;
// Negative, so it cannot be mistaken for an errno value, which is positive, or for success, which
// is 0.
constexpr int archiveFailure = -1; // writeData's result when the archive could not be read
constexpr int fileFlags = O_WRONLY | O_CLOEXEC;

// {"a", "b"} gives "a/b", and an empty list gives an empty string.
std::string joinedPath(const std::vector<std::string> &components)
{
    std::string path;
    for (const std::string &component : components)
        path += (path.empty() ? "" : "/") + component;
    return path;
}

} // namespace

Extractor::Extractor(const TarOptions &options, Reporter &reporter)
    : reporter(reporter), policy(options), fatNames(options.fatNames), verbose(options.verbose),
      existingFiles(options.existingFiles), processId(static_cast<long>(getpid()))
{}

void Extractor::reportProblem(const Member &member, const std::string &problem)
{
    reporter.memberMessage(member.shownName, problem);
    reporter.fail(1);
}

// The first member to use a FAT path holds it for the whole run, and a member of another name that
// meets it there is refused unless both are directories. try_emplace() leaves an existing claim as
// it is, so `added` tells the two cases apart.
bool Extractor::claimFatName(const Member &member, const std::vector<std::string> &components, bool directory)
{
    // "./a" and "a" are one member name, as they are one path.
    const std::string memberName = joinedPath(pathComponents(member.name));
    const std::string path = joinedPath(components);
    const auto [claim, added] = fatClaims.try_emplace(fatMeetingKey(path), FatClaim{memberName, path, directory});
    if (added || claim->second.memberName == memberName) {
        // The same member name may come again as another kind, and the claim then follows the
        // latest one.
        claim->second.directory = directory;
        return true;
    }
    if (directory && claim->second.directory)
        return true; // both are directories: what goes into one stays beside what went into the other
    reportProblem(member, "Not extracted: its FAT name '" + escapedName(claim->second.path) + "' is taken by '" +
                              escapedName(claim->second.memberName) + "'");
    return false;
}

// Tells whether the path that a hard link points to was claimed by a member other than the one the
// link names. Linking to it would then give the new name the wrong file's contents. Null means no
// such conflict, which includes a path that nobody claimed.
const Extractor::FatClaim *Extractor::otherFatClaim(const Member &member) const
{
    if (!fatNames)
        return nullptr;
    const auto claim = fatClaims.find(fatMeetingKey(joinedPath(pathComponents(member.linkPath))));
    if (claim == fatClaims.end() || claim->second.memberName == joinedPath(pathComponents(member.linkName)))
        return nullptr;
    return &claim->second;
}

MemberHandler::Outcome Extractor::handle(archive *archive, archive_entry *entry, const Member &member)
{
    const std::vector<std::string> components = pathComponents(member.path);
    if (components.empty())
        return Outcome::next; // the current directory itself
    // An entry with a hard link target is handled as a link whatever its file type says, so it
    // does not count as a directory.
    const bool directory = archive_entry_filetype(entry) == AE_IFDIR && archive_entry_hardlink(entry) == nullptr;
    if (fatNames && !claimFatName(member, components, directory))
        return Outcome::next;
    const mode_t type = archive_entry_filetype(entry);
    // Has to agree with the switch below: true just for what reaches extractFile().
    // waitForPlacements() lets the queue run on for such members, so a type added to one place
    // must be added to the other.
    const bool regularFile = archive_entry_hardlink(entry) == nullptr && type != AE_IFDIR && type != AE_IFLNK &&
                             type != AE_IFCHR && type != AE_IFBLK && type != AE_IFIFO && type != AE_IFSOCK;
    // Comes before openParent(), which may give up the directory that queued files are still to be
    // linked into.
    waitForPlacements(components, regularFile);
    TreeFailure failure;
    Target target;
    target.directory = tree.openParent(components, true, "Cannot open", failure);
    if (target.directory < 0) {
        reportProblem(member, failure.text);
        return Outcome::next;
    }
    target.base = components.back();
    if (keepsWhatIsThere(entry, member, target))
        return Outcome::next;
    // Otherwise finish() would set the old directory's attributes on whatever has taken its path.
    if (!directory)
        directories.erase(components); // a directory member before it no longer stands there
    if (archive_entry_hardlink(entry) != nullptr) {
        extractHardLink(member, target);
        return Outcome::next;
    }
    switch (archive_entry_filetype(entry)) {
    case AE_IFDIR:
        extractDirectory(entry, member, components, target);
        return Outcome::next;
    case AE_IFLNK:
        extractSymbolicLink(entry, member, target);
        return Outcome::next;
    case AE_IFCHR:
    case AE_IFBLK:
    case AE_IFIFO:
        extractSpecial(entry, member, target);
        return Outcome::next;
    case AE_IFSOCK:
        reportProblem(member, "socket ignored");
        return Outcome::next;
    default:
        return extractFile(archive, entry, member, target);
    }
}

// True means that the member is to be passed over. With the replace policy the disk is not looked
// at; otherwise a file whose status cannot be read counts as absent, and extraction goes on and
// meets the error itself.
bool Extractor::keepsWhatIsThere(archive_entry *entry, const Member &member, const Target &target)
{
    if (existingFiles == ExistingFilePolicy::replace)
        return false;
    // A member of the same name may still be on its way into place.
    drainPlacements();
    struct stat status = {};
    if (fstatat(target.directory, target.base.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0)
        return false;
    std::string name = member.shownName;
    if (existingFiles == ExistingFilePolicy::skipOld) {
        // GNU tar names a directory without its "/" here, and only when it lists every member.
        if (name.size() > 1 && name.back() == '/')
            name.pop_back();
        if (verbose)
            reporter.memberMessage(name, archiverWords::existingKept);
        return true;
    }
    // A directory on disk is never newer: what goes into it is looked at member by member.
    if (S_ISDIR(status.st_mode))
        return false;
    const timespec memberTime{static_cast<time_t>(archive_entry_mtime(entry)), archive_entry_mtime_nsec(entry)};
    // Seconds decide, and nanoseconds only when the seconds are equal. A file at 100.5 s is kept
    // against a member at 100.5 s or 100.4 s and replaced by one at 100.6 s.
    const bool newerOrSame = status.st_mtim.tv_sec != memberTime.tv_sec ? status.st_mtim.tv_sec > memberTime.tv_sec
                                                                        : status.st_mtim.tv_nsec >= memberTime.tv_nsec;
    if (!newerOrSame)
        return false;
    reporter.message(std::string(archiverWords::newerKeptStart) + name + std::string(archiverWords::newerKeptEnd));
    return true;
}

// `make` has to create the name exclusively and leave errno set when it fails. EEXIST leads to
// another name; any other error stops at once, and errno then tells the caller why. The process id
// keeps concurrent runs apart and the counter keeps names within a run apart.
template <typename Make>
bool Extractor::makeTemporary(std::string &name, Make make)
{
    for (int attempt = 0; attempt < temporaryAttempts; ++attempt) {
        // Large enough: 9 fixed characters, at most 20 for each number, a dot and the terminator
        // make 51.
        char text[64];
        std::snprintf(text, sizeof text, ".TAR.EXE.%ld.%lu", processId, ++temporaryCount);
        name = text;
        if (make(name.c_str()))
            return true;
        if (errno != EEXIST)
            return false;
    }
    return false;
}

// Once this returns, no queued job still uses the parent directory's descriptor, temporary names
// or PendingTemp, so the calling thread may use them.
void Extractor::drainPlacements()
{
    spareWanted.store(0); // the next file goes elsewhere, or is not one
    placer.drain();
    placementsQueued = false;
}

// After a/b/one has been queued, the file a/b/two goes on without waiting, as its parent is again
// {a, b}. The file a/c/two waits, and so does a link or directory inside a/b, since it may depend
// on files that have no name yet.
void Extractor::waitForPlacements(const std::vector<std::string> &components, bool regularFile)
{
    if (!placementsQueued)
        return;
    // The queued files hold the kept parent directory: it stays open while the parent stays the same.
    const bool sameParent = queuedParent.size() + 1 == components.size() &&
                            std::equal(queuedParent.begin(), queuedParent.end(), components.begin());
    // Once unnamed files are given up, the next file needs a temporary name, which calls for an
    // idle worker.
    if (regularFile && unnamedFiles && sameParent)
        return;
    drainPlacements();
}

// For callers on the main thread. The worker uses replaceWithTemporary() itself and hands the text
// to the reporter with its other results.
bool Extractor::placeTemporary(const Member &member, const Target &target, const std::string &temporary)
{
    const std::string problem = replaceWithTemporary(target, temporary);
    if (!problem.empty())
        reportProblem(member, problem);
    return problem.empty();
}

// Returns an empty string on success. The temporary name is gone from the directory on failure
// too, so callers have nothing to remove.
std::string Extractor::replaceWithTemporary(const Target &target, const std::string &temporary)
{
    // The rename swaps the file in one step: the name leads to the old file or to the new one,
    // never to nothing.
    if (renameat(target.directory, temporary.c_str(), target.directory, target.base.c_str()) == 0)
        return {};
    int error = errno;
    // An empty directory in the way goes, as it would when GNU tar replaces it; a full one stays.
    if ((error == EISDIR || error == ENOTEMPTY || error == EEXIST) &&
        unlinkat(target.directory, target.base.c_str(), AT_REMOVEDIR) == 0) {
        if (renameat(target.directory, temporary.c_str(), target.directory, target.base.c_str()) == 0)
            return {};
        // The directory was removed but the second rename failed, so the later error is the one to
        // report.
        error = errno;
    } else if (error == ENOTEMPTY || error == EEXIST) {
        // Tells the user that a directory is in the way, whichever code the file system chose for
        // it.
        error = EISDIR;
    }
    unlinkat(target.directory, temporary.c_str(), 0);
    return failureText("Cannot open", error);
}

// An invalid result is no failure of the member: openOutput() then turns to a named temporary
// file, which reports its own error if that fails as well.
UniqueFd Extractor::openUnnamedFile(int directory, mode_t mode)
{
    if (!unnamedFiles)
        return {};
    // Opening "." relative to the directory puts the file on the same file system as its later
    // name, which linkat() requires.
    UniqueFd file(openat(directory, ".", fileFlags | O_TMPFILE, mode));
    if (!file.valid()) {
        // Other errors, such as a directory without write permission, concern this one directory
        // and leave unnamed files in use for the rest.
        if (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL)
            unnamedFiles = false; // the file system cannot; named temporary files from now on
        return file;
    }
    // The file gets its name through /proc; without it, it could never get one.
    if (!unnamedFilesChecked) {
        // One look is enough for the run. If /proc is missing, the file just opened vanishes as
        // its descriptor closes.
        unnamedFilesChecked = true;
        unnamedFiles = access(descriptorPath(file.get()).c_str(), F_OK) == 0;
        if (!unnamedFiles)
            return {};
    }
    return file;
}

std::string Extractor::descriptorPath(int fd)
{
    return "/proc/self/fd/" + std::to_string(fd);
}

// Callers read errno after a false result: EEXIST means that the name is taken, anything else is a
// real failure.
bool Extractor::linkUnnamedFile(int fd, int directory, const char *name)
{
    if (linksByDescriptor) {
        if (linkat(fd, "", directory, name, AT_EMPTY_PATH) == 0)
            return true;
        // Linux answers ENOENT to an empty path when the process lacks the capability for it, so
        // this error alone leads to the /proc way.
        if (errno != ENOENT)
            return false;
    }
    // Without the right to link a descriptor, the file is linked by its name in /proc.
    if (linkat(AT_FDCWD, descriptorPath(fd).c_str(), directory, name, AT_SYMLINK_FOLLOW) != 0)
        return false;
    // Set only after the /proc link has worked, because ENOENT can have other causes. Later files
    // then skip the call that is bound to fail.
    linksByDescriptor = false;
    return true;
}

// linkat() never replaces an existing name, while a rename does. A free name therefore takes one
// call, and a taken one takes a link under a temporary name followed by a rename.
std::string Extractor::placeUnnamedFile(int fd, const Target &target)
{
    if (linkUnnamedFile(fd, target.directory, target.base.c_str()))
        return {};
    if (errno != EEXIST)
        return failureText("Cannot open", errno);
    // Something is in the way: the file gets a temporary name and replaces it in one rename.
    std::string temporary;
    if (!makeTemporary(temporary, [&](const char *name) { return linkUnnamedFile(fd, target.directory, name); }))
        return failureText("Cannot open", errno);
    // The name is recorded while it may stand in the directory, and cleared once the rename or the
    // removal is done.
    PendingTemp::set(target.directory, temporary.c_str());
    const std::string problem = replaceWithTemporary(target, temporary);
    PendingTemp::clear();
    return problem;
}

// Tries three sources in order: the spare made by the worker, a new unnamed file, and a named
// temporary file. Whether output.temporary is empty afterwards tells the later steps which way to
// finish.
bool Extractor::openOutput(const Member &member, const Target &target, const MemberAttributes &attributes,
                           Output &output)
{
    output.made.mode = policy.creationMode(attributes);
    output.made.directoryShapesEntries = tree.parentShapesNewEntries();
    // A spare was created before this member was known, so takeSpare() puts the spare's own
    // creation mode in place of the one set above.
    if (takeSpare(output))
        return true;
    output.file = openUnnamedFile(target.directory, output.made.mode);
    if (output.file.valid())
        return true;
    drainPlacements(); // the worker makes temporary names too
    int fd = -1;
    if (!makeTemporary(output.temporary, [&](const char *name) {
            // O_EXCL refuses a name that exists, even as a symbolic link, and makeTemporary() then
            // tries the next.
            fd = openat(target.directory, name, fileFlags | O_CREAT | O_EXCL | O_NOFOLLOW, output.made.mode);
            return fd >= 0;
        })) {
        reportProblem(member, failureText("Cannot open", errno));
        return false;
    }
    output.file.reset(fd);
    PendingTemp::set(target.directory, output.temporary.c_str());
    return true;
}

// An unnamed file disappears when its descriptor closes, so only a named one has to be removed.
void Extractor::discardOutput(const Target &target, Output &output)
{
    output.file.reset();
    if (output.temporary.empty())
        return; // the worker may have a temporary name of its own recorded
    unlinkat(target.directory, output.temporary.c_str(), 0);
    PendingTemp::clear();
}

// Returns 0, an errno value from writing, or archiveFailure. Blocks go to their own offsets, so
// the gaps of a sparse member are never written and stay holes.
int Extractor::writeData(archive *archive, archive_entry *entry, int fd)
{
    const void *data = nullptr;
    std::size_t size = 0;
    la_int64_t offset = 0;
    std::int64_t end = 0;
    for (;;) {
        const int result = archive_read_data_block(archive, &data, &size, &offset);
        if (result == ARCHIVE_EOF)
            break;
        if (result < ARCHIVE_WARN)
            return archiveFailure;
        if (!writeAllAt(fd, data, size, offset))
            return errno;
        end = offset + static_cast<std::int64_t>(size);
    }
    // A sparse file may end in a hole.
    const la_int64_t fileSize = archive_entry_size(entry);
    // A member of size 100 whose last block ends at 60 is stretched to 100 here; without this the
    // file would be too short.
    if (fileSize > end && ftruncate(fd, fileSize) != 0)
        return errno;
    return 0;
}

// Some file systems report a failed write only at close, so the result is checked before the file
// takes the member's name. release() keeps the descriptor from being closed a second time.
bool Extractor::placeNamedOutput(const Member &member, const Target &target, Output &output)
{
    if (::close(output.file.release()) != 0) {
        const int error = errno;
        discardOutput(target, output);
        reportProblem(member, failureText("Cannot write", error));
        return false;
    }
    const bool placed = placeTemporary(member, target, output.temporary);
    PendingTemp::clear();
    return placed;
}

// Hands the finished file to the worker. The parent, the flag and spareWanted are set before the
// job is posted, because the job reads spareWanted and the next member's wait depends on the other
// two.
void Extractor::queueUnnamedOutput(const Member &member, const Target &target, Output &output,
                                   const MemberAttributes &attributes)
{
    std::vector<std::string> components = pathComponents(member.path);
    // The list is not empty, since handle() returns early for the top directory.
    components.pop_back();
    queuedParent = std::move(components);
    placementsQueued = true;
    spareWanted.store(tree.parentSerial());
    reporter.holdOutput();
    // The job captures copies, as the locals are gone when it runs. The descriptor is a plain
    // number that the job alone now owns, so it has to close it on every path. The directory in
    // `target` still belongs to the tree and stays open because waitForPlacements() drains before
    // the parent changes.
    placer.post([this, fd = output.file.release(), target, name = member.shownName, attributes, made = output.made,
                 directory = tree.parentSerial()] {
        // The attributes are set while the file has no name yet, so that it never shows without them.
        const std::string attributeProblem = policy.apply(fd, attributes, &made);
        std::string problem = placeUnnamedFile(fd, target);
        // The file is closed in any case, as the close comes first in the condition. One problem
        // at most is reported: placing before closing, closing before attributes.
        if (::close(fd) != 0 && problem.empty())
            problem = failureText("Cannot write", errno);
        else if (problem.empty())
            problem = attributeProblem;
        reporter.releaseOutput(name, problem);
        // Done last, so that the member's result is not held up by work for the next one.
        makeSpare(target.directory, directory, made.mode);
    });
}

// Runs on the worker and saves the main thread a file creation when the next member goes into the
// same directory. A changed spareWanted means that the main thread has moved on.
void Extractor::makeSpare(int directoryFd, std::uint64_t directory, mode_t mode)
{
    if (spareWanted.load() != directory)
        return;
    {
        const std::lock_guard lock(spareMutex);
        if (spare.file.valid() && spare.directory == directory)
            return;
    }
    // The file is opened outside the lock, so that takeSpare() does not wait for the file system.
    // Nothing is lost in between: only the worker puts spares in, and the main thread can merely
    // take one out.
    Spare made{UniqueFd(openat(directoryFd, ".", fileFlags | O_TMPFILE, mode)), mode, directory};
    if (!made.file.valid())
        return; // the main thread makes its own, and reports what fails
    {
        const std::lock_guard lock(spareMutex);
        std::swap(spare, made);
    }
    // `made` now holds the one made for another directory, if any, which goes here, outside the lock.
}

// Runs on the main thread. A spare made for another directory stays where it is, because an
// unnamed file must be linked within its own file system and takes its defaults from the directory
// it was made in.
bool Extractor::takeSpare(Output &output)
{
    Spare taken;
    {
        const std::lock_guard lock(spareMutex);
        if (!spare.file.valid() || spare.directory != tree.parentSerial())
            return false;
        taken = std::move(spare);
    }
    output.file = std::move(taken.file);
    output.made.mode = taken.mode;
    return true;
}

MemberHandler::Outcome Extractor::extractFile(archive *archive, archive_entry *entry, const Member &member,
                                              const Target &target)
{
    // The data goes into a file without a name, or else under a temporary one, and reaches the
    // member's name only when complete.
    const MemberAttributes attributes = policy.forEntry(entry);
    Output output;
    if (!openOutput(member, target, attributes, output))
        return Outcome::next;
    const int written = writeData(archive, entry, output.file.get());
    // On either kind of failure whatever stood under the member's name is untouched, since the
    // data has not reached that name yet.
    if (written != 0) {
        discardOutput(target, output);
        // A broken archive ends the run with result 2, while a failed write costs this member
        // alone and the next one is tried.
        if (written == archiveFailure) {
            reporter.memberMessage(member.shownName, archive_error_string(archive));
            reporter.fail(2);
            return Outcome::archiveFailed;
        }
        reportProblem(member, failureText("Cannot write", written));
        return Outcome::next;
    }
    if (output.temporary.empty()) {
        queueUnnamedOutput(member, target, output, attributes);
        return Outcome::next;
    }
    // The named way keeps the worker's order, attributes first and the name after, but runs on
    // this thread.
    const std::string attributeProblem = policy.apply(output.file.get(), attributes, &output.made);
    // An attribute problem is told only when the file was placed; otherwise the placing has
    // reported its own.
    if (placeNamedOutput(member, target, output) && !attributeProblem.empty())
        reportProblem(member, attributeProblem);
    return Outcome::next;
}

// An existing directory is kept with its contents. The mode 0777, less the umask, is provisional,
// because finish() sets the recorded one after the contents are in.
bool Extractor::makeDirectory(const Member &member, const Target &target)
{
    if (mkdirat(target.directory, target.base.c_str(), 0777) == 0)
        return true;
    if (errno != EEXIST) {
        reportProblem(member, failureText("Cannot mkdir", errno));
        return false;
    }
    // The status is that of the name itself, so a symbolic link to a directory does not pass for a
    // directory.
    struct stat status = {};
    if (fstatat(target.directory, target.base.c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(status.st_mode))
        return true;
    // A file or a symbolic link where the directory belongs is replaced, never followed.
    if (unlinkat(target.directory, target.base.c_str(), 0) != 0 ||
        mkdirat(target.directory, target.base.c_str(), 0777) != 0) {
        reportProblem(member, failureText("Cannot mkdir", errno));
        return false;
    }
    return true;
}

void Extractor::extractDirectory(archive_entry *entry, const Member &member, const std::vector<std::string> &components,
                                 const Target &target)
{
    // Recorded only for a directory that stands. When a path comes twice, the later member's
    // attributes win.
    if (makeDirectory(member, target))
        directories[components] = policy.forEntry(entry);
}

void Extractor::extractSymbolicLink(archive_entry *entry, const Member &member, const Target &target)
{
    const MemberAttributes attributes = policy.forEntry(entry);
    const NewEntry made{0, tree.parentShapesNewEntries()};
    // A symbolic link is whole as soon as it is there: where its name is free it is made under it.
    if (symlinkat(member.linkName.c_str(), target.directory, target.base.c_str()) == 0) {
        const std::string attributeProblem =
            policy.applyAt(target.directory, target.base.c_str(), attributes, true, &made);
        if (!attributeProblem.empty())
            reportProblem(member, attributeProblem);
        return;
    }
    std::string temporary;
    // errno still comes from the symlinkat() above. Only a taken name leads to a temporary one;
    // any other error skips makeTemporary() and stays in errno for the message.
    const bool madeTemporary = errno == EEXIST && makeTemporary(temporary, [&](const char *name) {
                                   return symlinkat(member.linkName.c_str(), target.directory, name) == 0;
                               });
    if (!madeTemporary) {
        reportProblem(member, failureText("Cannot create symlink to '" + escapedName(member.linkName) + "'", errno));
        return;
    }
    // Set under the temporary name, so that the link has its attributes when it replaces what was
    // there.
    const std::string attributeProblem = policy.applyAt(target.directory, temporary.c_str(), attributes, true, &made);
    if (placeTemporary(member, target, temporary) && !attributeProblem.empty())
        reportProblem(member, attributeProblem);
}

// The file linked to must already have its name. handle() sees to that, as a hard link is no
// regular file and so drains the queue first.
void Extractor::extractHardLink(const Member &member, const Target &target)
{
    const std::string linkProblem = "Cannot hard link to '" + escapedName(member.linkName) + "'";
    if (const FatClaim *claim = otherFatClaim(member)) {
        reportProblem(member, linkProblem + ": its FAT name is taken by '" + escapedName(claim->memberName) + "'");
        return;
    }
    std::vector<std::string> linkComponents = pathComponents(member.linkPath);
    // An empty path is the top directory itself, which cannot be the target of a hard link.
    if (linkComponents.empty()) {
        reportProblem(member, failureText(linkProblem, ENOENT));
        return;
    }
    const std::string linkBase = linkComponents.back();
    linkComponents.pop_back();
    TreeFailure failure;
    // Held by a descriptor of its own, because target.directory has to stay usable for the
    // linkat() calls below.
    const UniqueFd linkDirectory = tree.openDirectoryAside(linkComponents, "Cannot open", failure);
    if (!linkDirectory.valid()) {
        reportProblem(member, linkProblem + ": " + failure.text);
        return;
    }
    const auto link = [&](const char *name) {
        // Without AT_SYMLINK_FOLLOW a symbolic link is linked as such, and not the file it leads
        // to.
        return linkat(linkDirectory.get(), linkBase.c_str(), target.directory, name, 0) == 0;
    };
    if (link(target.base.c_str()))
        return;
    std::string temporary;
    const bool made = errno == EEXIST && makeTemporary(temporary, link);
    if (!made) {
        reportProblem(member, failureText(linkProblem, errno));
        return;
    }
    // After an ordinary rename, or a failure that has already cleaned up, the removal below finds
    // nothing and its result is ignored.
    placeTemporary(member, target, temporary);
    // Renaming a link over another link to the same file leaves both names; the temporary one goes.
    unlinkat(target.directory, temporary.c_str(), 0);
}

// The node is made under a temporary name with mode 0600, so nobody else can open it before its
// attributes are set and it moves to its place. A FIFO has no device number and gets 0.
void Extractor::extractSpecial(archive_entry *entry, const Member &member, const Target &target)
{
    const mode_t type = archive_entry_filetype(entry);
    const dev_t device = makedev(archive_entry_rdevmajor(entry), archive_entry_rdevminor(entry));
    std::string temporary;
    const bool made = makeTemporary(temporary, [&](const char *name) {
        return mknodat(target.directory, name, type | 0600, type == AE_IFIFO ? 0 : device) == 0;
    });
    if (!made) {
        reportProblem(member, failureText(type == AE_IFIFO ? "Cannot mkfifo" : "Cannot mknod", errno));
        return;
    }
    const std::string attributeProblem =
        policy.applyAt(target.directory, temporary.c_str(), policy.forEntry(entry), false);
    if (placeTemporary(member, target, temporary) && !attributeProblem.empty())
        reportProblem(member, attributeProblem);
}

// The queue is drained first, because adding a file changes its directory's modification time and
// needs write permission there. The keys sort a parent before what lies in it, {"a"} before {"a",
// "b"}, so walking backwards reaches "a/b" before "a".
void Extractor::finish()
{
    drainPlacements();
    // Deepest first: a directory's attributes are set after those of everything inside it, and a
    // parent that loses its write or search permission no longer stands in the way.
    for (auto directory = directories.rbegin(); directory != directories.rend(); ++directory) {
        TreeFailure failure;
        const UniqueFd fd = tree.openDirectory(directory->first, "Cannot open", failure);
        const std::string problem = fd.valid() ? policy.apply(fd.get(), directory->second) : failure.text;
        if (!problem.empty()) {
            // The Member objects are gone by now, so the message names the directory by its path
            // on disk.
            reporter.memberMessage(joinedPath(directory->first), problem);
            reporter.fail(1);
        }
    }
    directories.clear();
}
