// Micro benchmarks of the catalogue: parsing a generated listing from memory in archive order and in
// shuffled order, one directory of 100,000 files, the archiver's block catalogue reader on the same
// listing, and the name comparison and decoder on their own.
#include "bench/catalogue/ListingGenerator.h"
#include "catalogue/Catalogue.h"
#include "catalogue/CatalogueSearch.h"
#include "catalogue/ListingParser.h"
#include "catalogue/NameEscape.h"
#include "catalogue/NameMatcher.h"
#include "tools/tar/core/BlockCatalogue.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <random>
#include <sstream>
#include <string>

namespace {

std::string catalogueText(std::vector<GeneratedMember> members, bool shuffled)
{
    if (shuffled)
        std::shuffle(members.begin(), members.end(), std::mt19937(7));
    std::ostringstream out;
    writeCatalogue(members, out);
    return out.str();
}

void parseText(benchmark::State &state, const std::string &text)
{
    for (auto _ : state) {
        clearCatalogue();
        std::istringstream input(text);
        parseCatalogue(input);
        benchmark::DoNotOptimize(catalogueRoot.subdirectories.size());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
    clearCatalogue();
}

void BM_ParseArchiveOrder(benchmark::State &state)
{
    parseText(state, catalogueText(generateMembers(static_cast<std::size_t>(state.range(0))), false));
}
BENCHMARK(BM_ParseArchiveOrder)->Arg(1000)->Arg(100'000)->Unit(benchmark::kMillisecond);

void BM_ParseShuffled(benchmark::State &state)
{
    parseText(state, catalogueText(generateMembers(static_cast<std::size_t>(state.range(0))), true));
}
BENCHMARK(BM_ParseShuffled)->Arg(1000)->Arg(100'000)->Unit(benchmark::kMillisecond);

// One directory with range(0) files in random order: insertion must not grow with the directory.
void BM_ParseOneLargeDirectory(benchmark::State &state)
{
    std::vector<GeneratedMember> members;
    std::mt19937 random(3);
    for (std::int64_t i = 0; i < state.range(0); ++i)
        members.push_back({"big/file" + std::to_string(random()), false});
    parseText(state, catalogueText(std::move(members), false));
}
BENCHMARK(BM_ParseOneLargeDirectory)->Arg(1000)->Arg(100'000)->Unit(benchmark::kMillisecond);

// The archiver reads the same block-numbered listing for -D, keeping every member.
void BM_ReadBlockCatalogue(benchmark::State &state)
{
    const std::string text = catalogueText(generateMembers(static_cast<std::size_t>(state.range(0))), false);
    for (auto _ : state) {
        std::istringstream input(text);
        const BlockCatalogueResult result = readBlockCatalogue(input);
        benchmark::DoNotOptimize(result.catalogue->members.size());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
}
BENCHMARK(BM_ReadBlockCatalogue)->Arg(1000)->Arg(100'000)->Unit(benchmark::kMillisecond);

// Finding every entry of a generated catalogue whose name holds `text`, the results gathered into
// one buffer as the browser's search gathers them before it hands them over.
void searchFor(benchmark::State &state, const std::string &text)
{
    clearCatalogue();
    for (const GeneratedMember &member : generateMembers(static_cast<std::size_t>(state.range(0)))) {
        if (member.isDirectory)
            createDirectoryPath(member.path);
        else
            addFilePath(member.path);
    }
    const NameMatcher matcher(text);
    std::vector<CatalogueEntry> found;
    for (auto _ : state) {
        found.clear();
        searchCatalogue(
            catalogueRoot, matcher, [&found](const CatalogueEntry &entry) { found.push_back(entry); },
            [] { return true; });
        benchmark::DoNotOptimize(found.data());
    }
    state.counters["found"] = static_cast<double>(found.size());
    state.SetItemsProcessed(state.iterations() * state.range(0));
    clearCatalogue();
}

// A three-letter piece that one file in sixteen holds, in its extension ".html".
void BM_SearchPiece(benchmark::State &state)
{
    searchFor(state, "TML");
}
BENCHMARK(BM_SearchPiece)->Arg(1000)->Arg(1'000'000)->Unit(benchmark::kMillisecond);

void BM_SearchPattern(benchmark::State &state)
{
    searchFor(state, "*a*.c");
}
BENCHMARK(BM_SearchPattern)->Arg(1000)->Arg(1'000'000)->Unit(benchmark::kMillisecond);

void BM_CompareNames(benchmark::State &state)
{
    const std::string left = "src/Kernel/Scheduler/runqueue_balance.c";
    const std::string right = "SRC/kernel/scheduler/RUNQUEUE_BALANCE.h";
    for (auto _ : state)
        benchmark::DoNotOptimize(compareNames(left, right));
}
BENCHMARK(BM_CompareNames);

void BM_UnquoteName(benchmark::State &state)
{
    const std::string quoted = "my\\040documents/report\\040final\\134v2.txt\\n";
    for (auto _ : state) {
        std::string name = quoted;
        benchmark::DoNotOptimize(unquoteName(name));
        benchmark::DoNotOptimize(name.data());
    }
}
BENCHMARK(BM_UnquoteName);

} // namespace

BENCHMARK_MAIN();
