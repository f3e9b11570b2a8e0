#pragma once

#include "jobs/ExpectedWork.h"
#include "jobs/OutputLineKind.h"

#include <atomic>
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
    std::uint64_t doneMembers = 0;
    std::uint64_t doneBytes = 0;
    std::chrono::milliseconds elapsed{0};
    // False when the archiver names only the members it has trouble with: nothing to count.
    bool countsMembers = true;
};

// The progress of the running job. The job sets what is expected before its reader starts; the
// reader hands every output line to lineArrived; the window takes a snapshot whenever it likes.
// The counters are atomics written by the reader alone, so neither side ever waits for the other.
class JobProgress
{
public:
    using Clock = std::chrono::steady_clock;
    // What a member line's name is in the catalogue: nothing when it is no entry of it (a link, a
    // device), else the bytes it counts for (0 for a directory or a file of unknown size).
    using MemberLookup = std::function<std::optional<std::uint64_t>(std::string_view memberName)>;

    explicit JobProgress(MemberLookup lookUp);

    // A new job: what it is expected to do, whether the archiver names each member, and when it began.
    void start(ExpectedWork expected, bool countsMembers, Clock::time_point now);
    // The job has ended: elapsed time stands still from `now` on.
    void finish(Clock::time_point now);

    // On the reader thread: a line of the archiver's output. A member line (the archiver's own
    // messages and the differences of a compare are none) that names an entry of the catalogue
    // counts as a member done, with its bytes: the same members as the expected ones.
    void lineArrived(std::string_view line);

    ProgressSnapshot snapshot(Clock::time_point now) const;

private:
    MemberLookup lookUp;
    OutputLineClassifier classifier;
    std::atomic<std::uint64_t> expectedMembers{0};
    std::atomic<std::uint64_t> expectedBytes{0};
    std::atomic<std::uint64_t> doneMembers{0};
    std::atomic<std::uint64_t> doneBytes{0};
    std::atomic<bool> countsMembers{true};
    std::atomic<Clock::rep> started{0};
    std::atomic<Clock::rep> ended{0};
    std::atomic<bool> running{false};
};

// The time the rest of the job should take, from the pace so far: none until a twentieth of the
// members is done and a second has passed, since an estimate from the first few is wild.
std::optional<std::chrono::seconds> remainingTime(const ProgressSnapshot &progress);

// The fraction done in thousandths, for the bar: by bytes when the expected bytes are known, else
// by members; never beyond 1000, as the archiver may name members that the catalogue lacks.
int progressPermille(const ProgressSnapshot &progress);
