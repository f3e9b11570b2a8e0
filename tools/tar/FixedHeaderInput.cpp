/*
 * Runs an uncompressed tar stream through a header fixer on its way to libarchive, with the
 * fixer's state deciding whether the next bytes are a unit to judge, data, bytes to drop or the
 * unread rest. Reading and skipping both consume the source's last buffer from its front and tell
 * the fixer how much data went by, so the two must stay in step. The count of bytes handed out or
 * skipped places each cut, and the cuts later turn libarchive's offsets back into the source's.
 */
#include "tools/tar/FixedHeaderInput.h"

#include <algorithm>
#include <cstring>
#include <utility>

using Want = TarHeaderFixer::Want;

la_ssize_t FixedHeaderInput::handOut(const char *bytes, std::size_t length, const void **buffer)
{
    *buffer = bytes;
    handed += static_cast<std::int64_t>(length);
    return static_cast<la_ssize_t>(length);
}

void FixedHeaderInput::leftOut(std::int64_t length)
{
    // While nothing is handed out, successive drops share one cut, so offsets in cuts strictly
    // rise, as the binary searches need. Dropping 512 and then 1024 bytes at 1024 gives {1024,
    // 1536}; a further 512 at 4096 adds {4096, 2048}.
    if (!cuts.empty() && cuts.back().at == handed) {
        cuts.back().removed += length;
        return;
    }
    cuts.push_back({handed, (cuts.empty() ? 0 : cuts.back().removed) + length});
}

void FixedHeaderInput::takeNotices()
{
    for (HeaderNotice &notice : fixer.takeNotices())
        notices.push_back(std::move(notice));
}

la_ssize_t FixedHeaderInput::fetch(archive *archive)
{
    const void *bytes = nullptr;
    const la_ssize_t got = source.read(archive, &bytes);
    if (got > 0) {
        pending = static_cast<const char *>(bytes);
        pendingLength = static_cast<std::size_t>(got);
    } else if (got == 0) {
        // Asked before ended(), while the fixer still tells what it wanted when the source ran
        // out.
        endedLeavingOut = endedLeavingOut || fixer.want() == Want::drop;
        fixer.ended();
    }
    return got;
}

void FixedHeaderInput::prepare(std::size_t at, std::size_t length)
{
    unit.assign(pending + at, pending + at + length);
    const bool dropped = fixer.takeUnit(unit) == TarHeaderFixer::Verdict::drop;
    takeNotices();
    const bool changed = std::memcmp(unit.data(), pending + at, length) != 0;
    // Pending is not advanced here. An unchanged unit simply joins the run that read() is
    // measuring, while a changed or dropped one ends that run and waits for the next round.
    if (dropped || changed)
        prepared = {true, changed, dropped, length};
}

la_ssize_t FixedHeaderInput::gather(archive *archive, std::size_t length, bool &dropped)
{
    // What is left of pending must be copied before the source is read again, since pending then
    // points into the new buffer. With 300 bytes left of a wanted 1024 and a read of 10240, 724
    // are taken and 9516 stay pending.
    unit.assign(pending, pending + pendingLength);
    pending = nullptr;
    pendingLength = 0;
    while (unit.size() < length) {
        const void *bytes = nullptr;
        const la_ssize_t got = source.read(archive, &bytes);
        if (got < 0)
            return got;
        if (got == 0)
            break;
        const char *more = static_cast<const char *>(bytes);
        const std::size_t taken = std::min(static_cast<std::size_t>(got), length - unit.size());
        unit.insert(unit.end(), more, more + taken);
        pending = more + taken;
        pendingLength = static_cast<std::size_t>(got) - taken;
    }
    dropped = false;
    // A unit cut short by the source's end is never judged: it goes out as it is, with its shorter
    // length.
    if (unit.size() < length)
        fixer.ended(); // libarchive finds the archive cut short
    else
        dropped = fixer.takeUnit(unit) == TarHeaderFixer::Verdict::drop;
    takeNotices();
    return static_cast<la_ssize_t>(unit.size());
}

// Loops until there are bytes to hand out, because a result of 0 would tell libarchive that the
// archive has ended.
la_ssize_t FixedHeaderInput::read(archive *archive, const void **buffer)
{
    for (;;) {
        if (prepared.waiting) {
            const Prepared waiting = std::exchange(prepared, {});
            const char *bytes = pending;
            pending += waiting.length;
            pendingLength -= waiting.length;
            // The changed bytes stay in unit until a later call, since libarchive uses the buffer
            // after this returns.
            if (!waiting.dropped)
                return handOut(waiting.changed ? unit.data() : bytes, waiting.length, buffer);
            leftOut(static_cast<std::int64_t>(waiting.length));
            continue;
        }
        if (pendingLength == 0) {
            const la_ssize_t got = fetch(archive);
            if (got <= 0)
                return got;
        }
        const Want want = fixer.want();
        if (want == Want::drop) {
            // A drop may reach beyond pending; the remainder is dropped in later rounds.
            const auto length = static_cast<std::size_t>(std::min<std::int64_t>(fixer.wantedLength(), pendingLength));
            fixer.passed(static_cast<std::int64_t>(length));
            pending += length;
            pendingLength -= length;
            leftOut(static_cast<std::int64_t>(length));
            continue;
        }
        if ((want == Want::block || want == Want::body) &&
            static_cast<std::size_t>(fixer.wantedLength()) > pendingLength) {
            bool dropped = false;
            const la_ssize_t got = gather(archive, static_cast<std::size_t>(fixer.wantedLength()), dropped);
            if (got < 0)
                return got;
            if (!dropped)
                return handOut(unit.data(), unit.size(), buffer);
            leftOut(got);
            continue;
        }
        // What passes unchanged: data, and headers that stay as they are, up to one that does not or
        // that the source's read splits.
        std::size_t run = 0;
        // Measures one stretch to hand out without copying. If 2048 pending bytes hold an
        // unchanged 512-byte block, 1024 bytes of data and a changed 512-byte block, run stops at
        // 1536 and the next call hands out the changed block from unit.
        while (run < pendingLength && !prepared.waiting) {
            const Want next = fixer.want();
            if (next == Want::rest) {
                run = pendingLength;
            } else if (next == Want::data) {
                const auto length =
                    static_cast<std::size_t>(std::min<std::int64_t>(fixer.wantedLength(), pendingLength - run));
                fixer.passed(static_cast<std::int64_t>(length));
                run += length;
            } else if (next == Want::drop || run + static_cast<std::size_t>(fixer.wantedLength()) > pendingLength) {
                break;
            } else {
                const auto length = static_cast<std::size_t>(fixer.wantedLength());
                prepare(run, length);
                if (!prepared.waiting)
                    run += length;
            }
        }
        if (run == 0)
            continue; // a changed header at the start of pending
        const char *bytes = pending;
        pending += run;
        pendingLength -= run;
        return handOut(bytes, run, buffer);
    }
}

la_int64_t FixedHeaderInput::skip(archive *archive, la_int64_t request)
{
    const Want want = fixer.want();
    // A waiting unit comes before the data that the fixer now expects, so it must be read first.
    // Returning 0 skips nothing.
    if (prepared.waiting || (want != Want::data && want != Want::rest) || request <= 0)
        return 0;
    // Never past what the fixer takes for data: a header there must be read.
    const std::int64_t room = want == Want::data ? std::min<std::int64_t>(request, fixer.wantedLength()) : request;
    const auto fromPending = static_cast<std::size_t>(std::min<std::int64_t>(room, pendingLength));
    pending += fromPending;
    pendingLength -= fromPending;
    std::int64_t skipped = static_cast<std::int64_t>(fromPending);
    // The source stands behind pending, so it may skip only once pending is used up. With a
    // request of 10000, 6000 bytes of data wanted and 2048 pending, the source is asked for 3952.
    // A negative result counts as nothing skipped.
    if (skipped < room && pendingLength == 0)
        skipped += std::max<la_int64_t>(source.skip(archive, room - skipped), 0);
    if (want == Want::data)
        fixer.passed(skipped);
    handed += skipped;
    return skipped;
}

std::int64_t FixedHeaderInput::sourceOffsetOfHeader(std::int64_t offset) const
{
    // A cut exactly at the offset counts, since the header follows the dropped bytes: with the cut
    // {1024, 512}, 1024 becomes 1536.
    const auto after =
        std::upper_bound(cuts.begin(), cuts.end(), offset, [](std::int64_t at, const Cut &cut) { return at < cut.at; });
    return offset + (after == cuts.begin() ? 0 : std::prev(after)->removed);
}

std::int64_t FixedHeaderInput::sourceOffsetOfEnd(std::int64_t offset) const
{
    // A cut exactly at the offset does not count, since what was read ended before it: with the
    // same cut, 1024 stays 1024.
    const auto atOrAfter =
        std::lower_bound(cuts.begin(), cuts.end(), offset, [](const Cut &cut, std::int64_t at) { return cut.at < at; });
    return offset + (atOrAfter == cuts.begin() ? 0 : std::prev(atOrAfter)->removed);
}

std::vector<HeaderNotice> FixedHeaderInput::noticesBefore(std::int64_t end)
{
    // Stable, so that both the notices returned and those kept stay in the order they came.
    const auto later = std::stable_partition(notices.begin(), notices.end(),
                                             [&](const HeaderNotice &notice) { return notice.offset < end; });
    std::vector<HeaderNotice> before(std::make_move_iterator(notices.begin()), std::make_move_iterator(later));
    notices.erase(notices.begin(), later);
    return before;
}
