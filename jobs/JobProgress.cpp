#include "jobs/JobProgress.h"

#include "catalogue/ArchiverWords.h"
#include "catalogue/CompareDifference.h"

#include <algorithm>
#include <utility>

namespace {

constexpr std::string_view archiverPrefix = archiverWords::prefix;
constexpr std::string_view notFoundEnding = ": Not found in archive";
constexpr std::string_view nameEnd = archiverWords::nameEnd;

// Whether the archiver's `message` is about `name`: "name: text". A directory's member line ends
// in "/", which its messages may leave out.
bool isAbout(std::string_view message, std::string_view name)
{
    for (const std::string_view candidate : {name, name.ends_with('/') ? name.substr(0, name.size() - 1) : name}) {
        if (!candidate.empty() && message.starts_with(candidate) &&
            message.substr(candidate.size()).starts_with(nameEnd))
            return true;
    }
    return false;
}

// An estimate needs this much behind it.
constexpr std::uint64_t estimateShare = 20;
constexpr std::chrono::seconds estimateDelay{1};

} // namespace

JobProgress::JobProgress(MemberLookup lookUp) : lookUp(std::move(lookUp)), classifier({}) {}

void JobProgress::publishTo(Publisher publisher)
{
    this->publisher = std::move(publisher);
}

void JobProgress::start(ExpectedWork expected, bool namesMembers, Clock::time_point now, std::uint64_t size)
{
    memberPending = false;
    lastFailed.clear();
    lastDifferent.clear();
    figures = {};
    figures.counts.expected = expected;
    figures.counts.countsMembers = namesMembers;
    figures.counts.archiveSize = size;
    figures.started = now;
    figures.running = true;
    publish();
}

void JobProgress::finish(Clock::time_point now, bool lastMemberDone)
{
    if (lastMemberDone)
        countNamedMember();
    memberPending = false;
    figures.ended = now;
    figures.running = false;
    publish();
}

void JobProgress::publish() const
{
    if (publisher)
        publisher(figures);
}

void JobProgress::lineArrived(std::string_view line)
{
    if (line.empty())
        return;
    switch (classifier.kind(line)) {
    case OutputLineKind::ordinary:
        memberNamed(line);
        return;
    case OutputLineKind::difference:
        differenceArrived(line);
        return;
    case OutputLineKind::warning:
        warningArrived(line);
        return;
    case OutputLineKind::error:
        if (line.starts_with(archiverPrefix))
            messageArrived(line.substr(archiverPrefix.size()));
        return;
    case OutputLineKind::aside:
        figures.counts.archiveRead = archiveReadReport(line).value_or(0);
        return;
    }
}

void JobProgress::memberNamed(std::string_view line)
{
    countNamedMember();
    namedMember.assign(line);
    namedMemberBytes = lookUp(line);
    memberPending = true;
}

void JobProgress::messageArrived(std::string_view message)
{
    if (message.ends_with(notFoundEnding)) {
        ++figures.counts.namesNotFound;
        return;
    }
    if (memberPending && isAbout(message, namedMember)) {
        lastFailed = namedMember;
        memberPending = false;
        ++figures.counts.failedMembers;
        return;
    }
    // With member lines, a message about another member comes after that member was counted
    // (a folder's times set at the end): it is counted once, as done.
    if (!figures.counts.countsMembers && namesAnotherEntry(message))
        ++figures.counts.failedMembers;
}

void JobProgress::warningArrived(std::string_view line)
{
    // The warnings that tell of a member: a compare's file that is not there, and a file kept.
    if (compareDifference(line)) {
        ++figures.counts.missingMembers;
        return;
    }
    const std::optional<std::string_view> kept = keptFileName(line.substr(archiverPrefix.size()));
    if (!kept)
        return;
    if (memberPending && (namedMember == *kept || namedMember == std::string(*kept) + '/'))
        memberPending = false;
    ++figures.counts.keptMembers;
}

void JobProgress::differenceArrived(std::string_view line)
{
    const std::string_view name = line.substr(0, differenceWordsStart(line) - nameEnd.size());
    // A member that differs in several ways gets a line for each, one after the other.
    if (name == lastDifferent)
        return;
    lastDifferent.assign(name);
    ++figures.counts.differentMembers;
}

void JobProgress::countNamedMember()
{
    if (!memberPending)
        return;
    if (namedMemberBytes) {
        ++figures.counts.doneMembers;
        figures.counts.doneBytes += *namedMemberBytes;
    }
    memberPending = false;
}

bool JobProgress::namesAnotherEntry(std::string_view message)
{
    // A name may hold ": " itself: each place where the name could end is tried, the shortest first.
    for (std::size_t end = message.find(nameEnd); end != std::string_view::npos; end = message.find(nameEnd, end + 1)) {
        const std::string_view name = message.substr(0, end);
        if (!lookUp(name) && !lookUp(std::string(name) + '/'))
            continue;
        if (name == lastFailed)
            return false;
        lastFailed.assign(name);
        return true;
    }
    return false;
}

ProgressSnapshot ProgressFigures::at(Clock::time_point now) const
{
    ProgressSnapshot progress = counts;
    // The archiver lists every member it restores, while the catalogue files a member held twice,
    // or names that differ only in the case of their letters, as one entry: what is done never
    // goes past what is expected.
    progress.doneMembers = std::min(counts.doneMembers, counts.expected.members);
    progress.doneBytes = std::min(counts.doneBytes, counts.expected.bytes);
    progress.ended = !running;
    const Clock::time_point end = running ? now : ended;
    progress.elapsed =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::max(end - started, Clock::duration{}));
    return progress;
}

std::optional<std::chrono::seconds> remainingTime(const ProgressSnapshot &progress)
{
    const bool byBytes = progress.expected.bytes != 0;
    const double expected = static_cast<double>(byBytes ? progress.expected.bytes : progress.expected.members);
    const double done = static_cast<double>(byBytes ? progress.doneBytes : progress.doneMembers);
    if (progress.ended || !progress.countsMembers || expected == 0 || done * estimateShare < expected ||
        progress.elapsed < estimateDelay)
        return std::nullopt;
    const double left = std::max(expected - done, 0.0);
    const double seconds = std::chrono::duration<double>(progress.elapsed).count() * left / done;
    return std::chrono::seconds(static_cast<std::chrono::seconds::rep>(seconds + 0.5));
}

namespace {

int permille(std::uint64_t done, std::uint64_t whole)
{
    if (whole == 0)
        return 0;
    return static_cast<int>(static_cast<double>(std::min(done, whole)) / static_cast<double>(whole) * 1000);
}

} // namespace

int progressPermille(const ProgressSnapshot &progress)
{
    const bool byBytes = progress.expected.bytes != 0;
    const int members = byBytes ? permille(progress.doneBytes, progress.expected.bytes)
                                : permille(progress.doneMembers, progress.expected.members);
    return std::max(members, permille(progress.archiveRead, progress.archiveSize));
}
