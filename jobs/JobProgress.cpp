#include "jobs/JobProgress.h"

#include <algorithm>
#include <utility>

namespace {

constexpr auto relaxed = std::memory_order_relaxed;

// An estimate needs this much behind it.
constexpr std::uint64_t estimateShare = 20;
constexpr std::chrono::seconds estimateDelay{1};

} // namespace

JobProgress::JobProgress(MemberLookup lookUp) : lookUp(std::move(lookUp)), classifier({}) {}

void JobProgress::start(ExpectedWork expected, bool namesMembers, Clock::time_point now)
{
    expectedMembers.store(expected.members, relaxed);
    expectedBytes.store(expected.bytes, relaxed);
    doneMembers.store(0, relaxed);
    doneBytes.store(0, relaxed);
    countsMembers.store(namesMembers, relaxed);
    started.store(now.time_since_epoch().count(), relaxed);
    // Released last: a snapshot that sees the job running sees the rest of the new job too.
    running.store(true, std::memory_order_release);
}

void JobProgress::finish(Clock::time_point now)
{
    ended.store(now.time_since_epoch().count(), relaxed);
    running.store(false, std::memory_order_release);
}

void JobProgress::lineArrived(std::string_view line)
{
    if (line.empty() || classifier.kind(line) != OutputLineKind::ordinary)
        return;
    const std::optional<std::uint64_t> bytes = lookUp(line);
    if (!bytes)
        return;
    // Only the reader writes the counters: a load and a store cost less than a locked add.
    doneMembers.store(doneMembers.load(relaxed) + 1, relaxed);
    doneBytes.store(doneBytes.load(relaxed) + *bytes, relaxed);
}

ProgressSnapshot JobProgress::snapshot(Clock::time_point now) const
{
    const bool runs = running.load(std::memory_order_acquire);
    ProgressSnapshot progress;
    progress.expected = {expectedMembers.load(relaxed), expectedBytes.load(relaxed)};
    // The archiver lists every member it restores, while the catalogue files a member held twice,
    // or names that differ only in the case of their letters, as one entry: what is done never
    // goes past what is expected.
    progress.doneMembers = std::min(doneMembers.load(relaxed), progress.expected.members);
    progress.doneBytes = std::min(doneBytes.load(relaxed), progress.expected.bytes);
    progress.countsMembers = countsMembers.load(relaxed);
    const Clock::time_point begin{Clock::duration(started.load(relaxed))};
    const Clock::time_point end = runs ? now : Clock::time_point{Clock::duration(ended.load(relaxed))};
    progress.elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(std::max(end - begin, Clock::duration{}));
    return progress;
}

std::optional<std::chrono::seconds> remainingTime(const ProgressSnapshot &progress)
{
    const bool byBytes = progress.expected.bytes != 0;
    const double expected = static_cast<double>(byBytes ? progress.expected.bytes : progress.expected.members);
    const double done = static_cast<double>(byBytes ? progress.doneBytes : progress.doneMembers);
    if (!progress.countsMembers || expected == 0 || done * estimateShare < expected || progress.elapsed < estimateDelay)
        return std::nullopt;
    const double left = std::max(expected - done, 0.0);
    const double seconds = std::chrono::duration<double>(progress.elapsed).count() * left / done;
    return std::chrono::seconds(static_cast<std::chrono::seconds::rep>(seconds + 0.5));
}

int progressPermille(const ProgressSnapshot &progress)
{
    const bool byBytes = progress.expected.bytes != 0;
    const std::uint64_t expected = byBytes ? progress.expected.bytes : progress.expected.members;
    const std::uint64_t done = byBytes ? progress.doneBytes : progress.doneMembers;
    if (expected == 0)
        return 0;
    const double share = static_cast<double>(std::min(done, expected)) / static_cast<double>(expected);
    return static_cast<int>(share * 1000);
}
