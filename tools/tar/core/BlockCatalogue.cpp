#include "tools/tar/core/BlockCatalogue.h"

#include "catalogue/LineReader.h"
#include "catalogue/ListingLine.h"

#include <string_view>

namespace {

constexpr std::uint64_t maxBlock = (std::uint64_t(1) << 54) - 1; // block * 512 fits a signed 64-bit offset
constexpr std::string_view gnuTarBlockNumberedPrefix = "block ";

// The candidate names of a line's name text: the whole text, or for links each piece before the
// link's separator; a directory's with its "/", which GNU tar shows as the archive holds the name.
std::vector<std::string> candidateNames(char type, std::string_view text, CatalogueLayout layout)
{
    const std::string_view separator = type == 'l' ? " -> " : type == 'h' ? " link to " : "";
    std::vector<std::string> names;
    std::string buffer;
    const auto add = [&](std::string_view escaped) {
        std::string &name = names.emplace_back(decodedListingName(escaped, layout, buffer));
        if (type == 'd' && !name.ends_with('/'))
            name.push_back('/');
    };
    if (separator.empty()) {
        add(text);
        return names;
    }
    for (std::size_t at = text.find(separator); at != std::string_view::npos; at = text.find(separator, at + 1))
        add(text.substr(0, at));
    return names;
}

bool isBlank(std::string_view line)
{
    return skipListingSeparators(line, 0) == line.size();
}

class Reader
{
public:
    explicit Reader(const std::function<bool(const CatalogueMember &)> &keep) : keep(keep) {}

    BlockCatalogueResult run(std::istream &in)
    {
        BlockCatalogueResult result;
        LineReader lines(in, maxListingLineLength);
        const std::optional<CatalogueLayout> numberedStart = layoutOfStart(lines);
        std::optional<CatalogueLayout> layout = findLayout(lines);
        if (numberedStart) {
            // A file that begins as a block-numbered one is one, and has no title: every line must
            // fit, the first ones too, also where their dates read as none.
            layout = numberedStart;
            layoutLine = 0;
        }
        result.blockNumbered = layout && hasBlockNumbers(*layout);
        if (!result.blockNumbered)
            return result;
        BlockCatalogue catalogue;
        catalogue.layout = *layout;
        for (std::size_t index = 0; index < firstLines.size(); ++index) {
            const Held &held = firstLines[index];
            // Lines of no layout before the first one of it are a title.
            if (index < layoutLine && !held.overlong)
                continue;
            if (!readLine(held.text, held.overlong, catalogue)) {
                result.problem = problemOf(held.number, held.overlong);
                return result;
            }
        }
        for (std::size_t number = firstLines.back().number + 1;; ++number) {
            std::string_view line;
            const LineReader::Read read = lines.readLine(line);
            if (read == LineReader::Read::end)
                break;
            const bool overlong = read == LineReader::Read::overlong;
            if (!readLine(line, overlong, catalogue)) {
                result.problem = problemOf(number, overlong);
                return result;
            }
        }
        result.catalogue = std::move(catalogue);
        return result;
    }

private:
    // A line from the file's start, held while its layout is found.
    struct Held
    {
        std::size_t number = 0;
        std::string text;
        bool overlong = false;
    };

    // The block-numbered layout whose first word starts the file, if one does.
    static std::optional<CatalogueLayout> layoutOfStart(LineReader &lines)
    {
        if (lines.startsWith(blockNumberedPrefix))
            return CatalogueLayout::archiverBlockNumbered;
        if (lines.startsWith(gnuTarBlockNumberedPrefix))
            return CatalogueLayout::gnuTarBlockNumbered;
        return std::nullopt;
    }

    // Reads the first non-empty lines up to the first that has a layout, and holds them.
    std::optional<CatalogueLayout> findLayout(LineReader &lines)
    {
        std::size_t nonEmpty = 0;
        for (std::size_t number = 1; nonEmpty < layoutDetectionLines; ++number) {
            std::string_view line;
            const LineReader::Read read = lines.readLine(line);
            if (read == LineReader::Read::end)
                return std::nullopt;
            if (read == LineReader::Read::line && isBlank(line))
                continue;
            ++nonEmpty;
            firstLines.push_back({number, std::string(line), read == LineReader::Read::overlong});
            if (read == LineReader::Read::line)
                if (const std::optional<CatalogueLayout> layout = layoutOfLine(line)) {
                    layoutLine = firstLines.size() - 1;
                    return layout;
                }
        }
        return std::nullopt;
    }

    std::string problemOf(std::size_t number, bool overlong) const
    {
        return "line " + std::to_string(number) + ": " + (overlong ? "line too long" : problem);
    }

    bool readLine(std::string_view line, bool overlong, BlockCatalogue &catalogue)
    {
        return !overlong && (isBlank(line) || readMember(line, catalogue));
    }

    bool readMember(std::string_view line, BlockCatalogue &catalogue)
    {
        const ListingLine split = splitListingLine(line, catalogue.layout);
        if (split.fit == LineFit::record)
            return true;
        if (split.fit == LineFit::none)
            return fail("not a block-numbered catalogue line");
        CatalogueMember member;
        member.block = split.block;
        if (member.block > maxBlock)
            return fail("bad block number");
        if (catalogue.last && member.block <= catalogue.last->block)
            return fail("block numbers out of order");
        member.type = split.type;
        member.names = candidateNames(member.type, split.nameText, catalogue.layout);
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
    std::vector<Held> firstLines;
    std::size_t layoutLine = 0; // index in firstLines of the first line of the layout
    bool previousKept = false;
    std::string problem = "not a block-numbered catalogue line";
};

} // namespace

BlockCatalogueResult readBlockCatalogue(std::istream &in, const std::function<bool(const CatalogueMember &)> &keep)
{
    return Reader(keep).run(in);
}
