#include "tools/tar/core/BlockCatalogue.h"

#include "catalogue/NameEscape.h"

#include <charconv>
#include <cstring>
#include <string_view>

namespace {

constexpr std::uint64_t maxBlock = (std::uint64_t(1) << 54) - 1; // block * 512 fits a signed 64-bit offset

bool isSeparator(char c)
{
    return c == ' ' || (c >= '\t' && c <= '\r'); // blank, tab, line feed, vertical tab, form feed, carriage return
}

// Start positions of the first `count` words of the line.
std::size_t wordStarts(std::string_view line, std::size_t *starts, std::size_t count)
{
    std::size_t found = 0;
    std::size_t position = 0;
    while (found < count) {
        while (position < line.size() && isSeparator(line[position]))
            ++position;
        if (position == line.size())
            break;
        starts[found++] = position;
        while (position < line.size() && !isSeparator(line[position]))
            ++position;
    }
    return found;
}

std::string_view wordAt(std::string_view line, std::size_t start)
{
    std::size_t end = start;
    while (end < line.size() && !isSeparator(line[end]))
        ++end;
    return line.substr(start, end - start);
}

// Hands out the lines of a stream, read in large chunks; keeps at most `limit` characters of a line
// and reports a longer one as too long, consumed to its end.
class LineReader
{
public:
    LineReader(std::istream &in, std::size_t limit) : in(in), limit(limit), chunk(1 << 16) {}

    enum class Read { line, tooLong, end };

    Read next(std::string &line)
    {
        line.clear();
        bool tooLong = false;
        bool any = false;
        for (;;) {
            if (position == filled && !refill())
                return !any ? Read::end : tooLong ? Read::tooLong : Read::line;
            any = true;
            const char *start = chunk.data() + position;
            const auto *newline = static_cast<const char *>(std::memchr(start, '\n', filled - position));
            const std::size_t length =
                newline != nullptr ? static_cast<std::size_t>(newline - start) : filled - position;
            if (!tooLong && line.size() + length <= limit)
                line.append(start, length);
            else
                tooLong = true;
            position += length;
            if (newline != nullptr) {
                ++position;
                return tooLong ? Read::tooLong : Read::line;
            }
        }
    }

private:
    bool refill()
    {
        in.read(chunk.data(), static_cast<std::streamsize>(chunk.size()));
        filled = static_cast<std::size_t>(in.gcount());
        position = 0;
        return filled > 0;
    }

    std::istream &in;
    std::size_t limit;
    std::vector<char> chunk;
    std::size_t position = 0;
    std::size_t filled = 0;
};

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

class Reader
{
public:
    explicit Reader(const std::function<bool(const CatalogueMember &)> &keep) : keep(keep) {}

    BlockCatalogueResult run(std::istream &in)
    {
        BlockCatalogueResult result;
        BlockCatalogue catalogue;
        std::string line;
        LineReader lines(in, maxCatalogueLineLength);
        for (std::size_t number = 1;; ++number) {
            const LineReader::Read read = lines.next(line);
            if (read == LineReader::Read::end)
                break;
            if (read == LineReader::Read::tooLong) {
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
        std::size_t starts[10];
        const std::size_t words = wordStarts(line, starts, 10);
        if (words == 0)
            return true;
        if (words < 10 || wordAt(line, starts[0]) != "blk")
            return fail("not a block-numbered catalogue line");
        const std::string_view blockWord = wordAt(line, starts[1]);
        CatalogueMember member;
        const auto [end, error] = std::from_chars(blockWord.data(), blockWord.data() + blockWord.size(), member.block);
        if (error != std::errc() || end != blockWord.data() + blockWord.size() || member.block > maxBlock)
            return fail("bad block number");
        if (catalogue.last && member.block <= catalogue.last->block)
            return fail("block numbers out of order");
        member.type = line[starts[2]];
        member.names = candidateNames(member.type, line.substr(starts[9]));
        if (member.names.empty())
            return fail("link line without its target");
        if (!keep || keep(member))
            catalogue.members.push_back(member);
        catalogue.last = std::move(member);
        return true;
    }

    bool fail(const char *text)
    {
        problem = text;
        return false;
    }

    const std::function<bool(const CatalogueMember &)> &keep;
    std::string problem;
};

} // namespace

BlockCatalogueResult readBlockCatalogue(std::istream &in, const std::function<bool(const CatalogueMember &)> &keep)
{
    return Reader(keep).run(in);
}
