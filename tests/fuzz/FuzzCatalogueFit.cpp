// The fit check on hostile input: the first two bytes tell where the catalogue text ends and the
// archive's bytes begin. Whatever both hold, the check ends with a verdict, reads only a handful of
// blocks and never reads past what it was given; a misfit names a line of the catalogue, and a
// found name no longer than the archive.
#include "catalogue/ArchiveSignature.h"
#include "catalogue/CatalogueFit.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size < 2)
        return 0;
    const std::size_t split = std::min<std::size_t>(size - 2, (std::size_t{data[0]} << 8) | data[1]);
    const std::string input(reinterpret_cast<const char *>(data) + 2, size - 2);
    std::istringstream catalogue(input.substr(0, split));
    const std::string archive = input.substr(split);

    archiveSignatureOf(archive.substr(0, archiveSignatureLength));
    const std::optional<FitSamples> samples = catalogueFitSamples(catalogue);
    if (!samples)
        return 0;
    if (samples->samples.size() > 5)
        std::abort();
    int reads = 0;
    const CatalogueFit fit = checkCatalogueFit(*samples, [&](std::uint64_t offset, std::size_t length) {
        ++reads;
        return offset >= archive.size() ? std::string() : archive.substr(offset, length);
    });
    // Each sample reads its header and at most eight extensions, each with its body.
    if (reads > 5 * 2 * 9)
        std::abort();
    if (fit.verdict == CatalogueFit::Verdict::misfit) {
        bool named = false;
        for (const FitSample &sample : samples->samples)
            named = named || (sample.block == fit.block && sample.name == fit.expected);
        if (!named || fit.found.size() > archive.size())
            std::abort();
    }
    return 0;
}
