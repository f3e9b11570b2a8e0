#pragma once

#include "jobs/ExpectedWork.h"
#include "jobs/OutputLineKind.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

// Where a job stands at one moment, as the window shows it.
struct ProgressSnapshot
{
    ExpectedWork expected;
    // The members done without a failure reported for them, and their bytes.
    std::uint64_t doneMembers = 0;
    std::uint64_t doneBytes = 0;
    // The members the archiver reported it could not restore or compare.
    std::uint64_t failedMembers = 0;
    // What a compare found: members whose file differs, and members whose file is not there.
    std::uint64_t differentMembers = 0;
    std::uint64_t missingMembers = 0;
    // The marked names that selected no member of the archive.
    std::uint64_t namesNotFound = 0;
    // The members not extracted because a file already there was kept, as the user chose.
    std::uint64_t keptMembers = 0;
    std::chrono::milliseconds elapsed{0};
    // False when the archiver names only the members it has trouble with: nothing to count.
    bool countsMembers = true;
    // True once the job's session has ended: the figures are final.
    bool ended = false;
    // How far the archiver has read the archive, as it reports it, and the archive's size when it
    // is a file (0 when that is not known): the bar follows the reading where it is ahead of the
    // members, as when they lie far apart in a compressed archive.
    std::uint64_t archiveRead = 0;
    std::uint64_t archiveSize = 0;
};

// What the reader has counted of a job, and when the job began and ended: the snapshot of any
// moment follows from it.
struct ProgressFigures
{
    using Clock = std::chrono::steady_clock;

    // What has been counted so far; the time elapsed and whether the figures are final follow from
    // the times below, as at() gives them.
    ProgressSnapshot counts;
    bool running = false;
    Clock::time_point started{};
    Clock::time_point ended{};

    ProgressSnapshot at(Clock::time_point now) const;
};

// The progress of the running job, kept by the thread that works with it: the job sets what is
// expected before its reader starts, the reader hands every output line to lineArrived, and the job
// finishes it once the reader has ended. The window never reads it: it sees the figures that
// publish() hands to it, as start(), finish() and the reader after each batch of lines call it.
class JobProgress
{
public:
    using Clock = ProgressFigures::Clock;
    // What a member line's name is in the catalogue: nothing when it is no entry of it, else the
    // bytes it counts for (0 for a directory, a link, a device or a file of unknown size).
    using MemberLookup = std::function<std::optional<std::uint64_t>(std::string_view memberName)>;
    // Where published figures go: to another thread, which must not be waited for.
    using Publisher = std::function<void(const ProgressFigures &figures)>;

    explicit JobProgress(MemberLookup lookUp);

    // Set before a job starts; without one, publish() does nothing.
    void publishTo(Publisher publisher);

    // A new job: what it is expected to do, whether the archiver names each member, when it began,
    // and the size of its archive file (0 for a tape or a pipe).
    void start(ExpectedWork expected, bool countsMembers, Clock::time_point now, std::uint64_t archiveSize = 0);
    // The job's session has ended and the reader has handed over its last line: the last member
    // named counts when `lastMemberDone` (when the archiver ran to its end, not when a stop or a
    // fatal failure ended it while it worked on that member), and elapsed time stands still from
    // `now` on.
    void finish(Clock::time_point now, bool lastMemberDone = true);

    // On the reader thread: a line of the archiver's output. The archiver names a member, then
    // writes what went wrong with it, if anything, before it names the next: a member line (the
    // archiver's own messages and the differences of a compare are none) that names an entry of
    // the catalogue counts as a member done, with its bytes (the same members as the expected
    // ones), once the next member line or the end shows that no failure was reported for it.
    // A message of the archiver that names the member it works on counts it failed instead; one
    // that names an entry of the catalogue counts that entry failed when the archiver names no
    // members. "Not found in archive" counts a name not found; a compare's difference lines count
    // the member different, and its warning that the file cannot be found counts it missing. The
    // archiver's word that it kept a file already there counts the member kept, not done. Its report
    // of how far it has read the archive is taken as the archive read.
    void lineArrived(std::string_view line);
    // Hands the figures as they stand to the publisher.
    void publish() const;

    ProgressSnapshot snapshot(Clock::time_point now) const { return figures.at(now); }

private:
    void memberNamed(std::string_view line);
    void messageArrived(std::string_view message);
    void differenceArrived(std::string_view line);
    void warningArrived(std::string_view line);
    void countNamedMember();
    // Whether `message` ("name: text") names an entry of the catalogue that is not yet counted failed.
    bool namesAnotherEntry(std::string_view message);

    MemberLookup lookUp;
    Publisher publisher;
    OutputLineClassifier classifier;
    // The member line last seen, until the next one or the end tells whether it failed, with its
    // bytes when it is an entry of the catalogue; the text keeps its room from line to line.
    bool memberPending = false;
    std::string namedMember;
    std::optional<std::uint64_t> namedMemberBytes;
    std::string lastFailed;
    std::string lastDifferent;
    ProgressFigures figures;
};

// The time the rest of the job should take, from the pace so far: none until a twentieth of the
// members is done and a second has passed, since an estimate from the first few is wild, and none
// once the job has ended.
std::optional<std::chrono::seconds> remainingTime(const ProgressSnapshot &progress);

// The fraction done in thousandths, for the bar: by bytes when the expected bytes are known, else
// by members; never beyond 1000, as the archiver may name members that the catalogue lacks. The
// share of an archive file read, where it is known and further on, stands instead.
int progressPermille(const ProgressSnapshot &progress);
