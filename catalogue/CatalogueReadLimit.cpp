/*
 * Hands a source's bytes on to a reader and ends the input early once the read looks endless.
 * Bytes are counted here, in underflow and xsgetn, while lines are counted by the reader's calls;
 * readLooksEndless weighs the two.
 */
#include "catalogue/CatalogueReadLimit.h"

#include <algorithm>

bool readLooksEndless(const CatalogueReadProgress &progress, const CatalogueReadLimits &limits)
{
    if (progress.bytes <= limits.bytes && progress.lines <= limits.lines)
        return false;
    return !progress.lastCatalogueLineEnd || progress.bytes - *progress.lastCatalogueLineEnd > limits.recentBytes;
}

bool LimitedCatalogueInput::limitReached()
{
    // Once reached, the limit holds, even if a catalogue line is reported afterwards.
    atLimit = atLimit || readLooksEndless(progress, limits);
    return atLimit;
}

LimitedCatalogueInput::int_type LimitedCatalogueInput::underflow()
{
    if (limitReached())
        return traits_type::eof();
    // Only what the source holds already: a pipe's lines are passed on as they come.
    if (traits_type::eq_int_type(source.sgetc(), traits_type::eof()))
        return traits_type::eof();
    // in_avail may give 0 or -1 although sgetc has just shown a byte, so at least one is asked
    // for.
    const std::streamsize available = std::clamp<std::streamsize>(source.in_avail(), 1, buffer.size());
    const std::streamsize got = source.sgetn(buffer.data(), available);
    if (got <= 0)
        return traits_type::eof();
    progress.bytes += static_cast<std::uint64_t>(got);
    setg(buffer.data(), buffer.data(), buffer.data() + got);
    return traits_type::to_int_type(buffer[0]);
}

std::streamsize LimitedCatalogueInput::xsgetn(char *target, std::streamsize count)
{
    // What underflow has handed over already goes first.
    const std::streamsize held = std::min<std::streamsize>(egptr() - gptr(), count);
    traits_type::copy(target, gptr(), static_cast<std::size_t>(held));
    gbump(static_cast<int>(held));
    if (held == count || limitReached())
        return held;
    const std::streamsize got = std::max<std::streamsize>(source.sgetn(target + held, count - held), 0);
    progress.bytes += static_cast<std::uint64_t>(got);
    return held + got;
}
