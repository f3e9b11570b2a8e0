#include "tools/tar/core/BlockCatalogue.h"

#include "catalogue/LineReader.h"
#include "catalogue/ListingLine.h"
#include "catalogue/NameEscape.h"

#include <array>
#include <charconv>
#include <string_view>

namespace {

constexpr std::uint64_t maxBlock = (std::uint64_t(1) << 54) - 1; // block * 512 fits a signed 64-bit offset

std::string decoded(std::string_view text)
{
    std::string name(text);
    if (!unquoteName(name))
        name.assign(text);
    return name;
}

// The candidate names of a line's name text: the whole text, or for links each piece before the
// link's separator.
std::vector<std::string> candidateNames(char type, std::string_view text)
{
    const std::string_view separator = type == 'l' ? " -> " : type == 'h' ? " link to " : "";
    std::vector<std::string> names;
    if (separator.empty()) {
        names.push_back(decoded(text));
        return names;
    }
    for (std::size_t at = text.find(separator); at != std::string_view::npos; at = text.find(separator, at + 1))
        names.push_back(decoded(text.substr(0, at)));
    return names;
}

class Reader
{
public:
    explicit Reader(const std::function<bool(const CatalogueMember &)> &keep) : keep(keep) {}

    BlockCatalogueResult run(std::istream &in)
    {
        BlockCatalogueResult result;
        LineReader lines(in, maxListingLineLength);
        result.blockNumbered = lines.startsWith(blockNumberedPrefix);
        if (!result.blockNumbered)
            return result;
        BlockCatalogue catalogue;
        std::string_view line;
        for (std::size_t number = 1;; ++number) {
            const LineReader::Read read = lines.readLine(line);
            if (read == LineReader::Read::end)
                break;
            const bool usable = read == LineReader::Read::line ? readMember(line, catalogue) : fail("line too long");
            if (!usable) {
                result.problem = "line " + std::to_string(number) + ": " + problem;
                return result;
            }
        }
        result.catalogue = std::move(catalogue);
        return result;
    }

private:
    bool readMember(std::string_view line, BlockCatalogue &catalogue)
    {
        std::array<std::size_t, blockNumberedLayout.nameWord> starts;
        const std::size_t words = findWordStarts(line, starts);
        if (words == 0)
            return true;
        if (words < starts.size() || wordAt(line, starts[0]) != blockNumberedWord)
            return fail("not a block-numbered catalogue line");
        const std::string_view blockWord = wordAt(line, starts[1]);
        CatalogueMember member;
        const auto [end, error] = std::from_chars(blockWord.data(), blockWord.data() + blockWord.size(), member.block);
        if (error != std::errc() || end != blockWord.data() + blockWord.size() || member.block > maxBlock)
            return fail("bad block number");
        if (catalogue.last && member.block <= catalogue.last->block)
            return fail("block numbers out of order");
        member.type = line[starts[blockNumberedLayout.typeWord - 1]];
        member.names = candidateNames(member.type, line.substr(starts[blockNumberedLayout.nameWord - 1]));
        if (member.names.empty())
            return fail("link line without its target");
        const bool kept = !keep || keep(member);
        if (kept)
            addToRun(member, catalogue);
        else if (previousKept)
            catalogue.runs.back().after = member;
        previousKept = kept;
        catalogue.last = std::move(member);
        return true;
    }

    // Adds a kept member to the stretch that the line before it ended, or to a new one after that line.
    void addToRun(const CatalogueMember &member, BlockCatalogue &catalogue)
    {
        if (!previousKept) {
            CatalogueRun run;
            run.first = catalogue.members.size();
            run.before = catalogue.last;
            catalogue.runs.push_back(std::move(run));
        }
        ++catalogue.runs.back().count;
        catalogue.members.push_back(member);
    }

    bool fail(const char *text)
    {
        problem = text;
        return false;
    }

    const std::function<bool(const CatalogueMember &)> &keep;
    bool previousKept = false;
    std::string problem;
};

} // namespace

BlockCatalogueResult readBlockCatalogue(std::istream &in, const std::function<bool(const CatalogueMember &)> &keep)
{
    return Reader(keep).run(in);
}
