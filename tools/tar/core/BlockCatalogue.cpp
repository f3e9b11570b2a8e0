#include "tools/tar/core/BlockCatalogue.h"

#include "catalogue/ListingParser.h"

#include <charconv>
#include <string_view>

namespace {

constexpr std::string_view separators = " \t\n\v\f\r";
constexpr std::uint64_t maxBlock = (std::uint64_t(1) << 54) - 1; // block * 512 fits a signed 64-bit offset

// Start positions of the first `count` words of the line.
std::vector<std::size_t> wordStarts(std::string_view line, std::size_t count)
{
    std::vector<std::size_t> starts;
    std::size_t position = 0;
    while (starts.size() < count) {
        position = line.find_first_not_of(separators, position);
        if (position == std::string_view::npos)
            break;
        starts.push_back(position);
        position = line.find_first_of(separators, position);
    }
    return starts;
}

std::string_view wordAt(std::string_view line, std::size_t start)
{
    const std::size_t end = line.find_first_of(separators, start);
    return line.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
}

std::string decoded(std::string_view text)
{
    std::string name(text);
    std::string attempt = name;
    if (unquoteName(attempt))
        return attempt;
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

enum class LineRead { line, tooLong, end };

// Reads up to the next line feed, but keeps at most `limit` characters; a longer line is consumed
// to its end and reported as too long.
LineRead readLine(std::istream &in, std::string &line, std::size_t limit)
{
    line.clear();
    std::streambuf *buffer = in.rdbuf();
    bool tooLong = false;
    bool any = false;
    for (int c = buffer->sbumpc(); c != std::char_traits<char>::eof(); c = buffer->sbumpc()) {
        any = true;
        if (c == '\n')
            return tooLong ? LineRead::tooLong : LineRead::line;
        if (line.size() < limit)
            line.push_back(static_cast<char>(c));
        else
            tooLong = true;
    }
    if (!any)
        return LineRead::end;
    return tooLong ? LineRead::tooLong : LineRead::line;
}

class Reader {
public:
    BlockCatalogueResult run(std::istream &in)
    {
        BlockCatalogueResult result;
        BlockCatalogue catalogue;
        std::string line;
        for (std::size_t number = 1;; ++number) {
            const LineRead read = readLine(in, line, maxCatalogueLineLength);
            if (read == LineRead::end)
                break;
            if (read == LineRead::tooLong) {
                result.problem = "line " + std::to_string(number) + ": line too long";
                return result;
            }
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            if (number == 1) {
                result.blockNumbered = line.starts_with("blk ");
                if (!result.blockNumbered)
                    return result;
            }
            if (!readMember(line, catalogue)) {
                result.problem = "line " + std::to_string(number) + ": " + problem;
                return result;
            }
        }
        if (result.blockNumbered)
            result.catalogue = std::move(catalogue);
        return result;
    }

private:
    bool readMember(std::string_view line, BlockCatalogue &catalogue)
    {
        if (line.find_first_not_of(separators) == std::string_view::npos)
            return true;
        const std::vector<std::size_t> starts = wordStarts(line, 10);
        if (starts.size() < 10 || wordAt(line, starts[0]) != "blk")
            return fail("not a block-numbered catalogue line");
        const std::string_view blockWord = wordAt(line, starts[1]);
        CatalogueMember member;
        const auto [end, error] = std::from_chars(blockWord.data(), blockWord.data() + blockWord.size(), member.block);
        if (error != std::errc() || end != blockWord.data() + blockWord.size() || member.block > maxBlock)
            return fail("bad block number");
        if (!catalogue.members.empty() && member.block <= catalogue.members.back().block)
            return fail("block numbers out of order");
        member.type = line[starts[2]];
        member.names = candidateNames(member.type, line.substr(starts[9]));
        if (member.names.empty())
            return fail("link line without its target");
        catalogue.members.push_back(std::move(member));
        return true;
    }

    bool fail(const char *text)
    {
        problem = text;
        return false;
    }

    std::string problem;
};

} // namespace

BlockCatalogueResult readBlockCatalogue(std::istream &in)
{
    return Reader().run(in);
}
