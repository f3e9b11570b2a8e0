#include "catalogue/ListingParser.h"

#include "catalogue/Catalogue.h"
#include "catalogue/LineReader.h"

#include <cstring>
#include <string_view>

namespace {

bool isOctalDigit(char c)
{
    return c >= '0' && c <= '7';
}

// The byte that a one-character escape stands for, or -1 when the character is not one of them.
int simpleEscape(char c)
{
    switch (c) {
    case '\\':
        return '\\';
    case 'n':
        return '\n';
    case 't':
        return '\t';
    case 'f':
        return '\f';
    case 'b':
        return '\b';
    case 'r':
        return '\r';
    case '?':
        return 0x7F;
    default:
        return -1;
    }
}

// A longer line is skipped as a whole.
constexpr std::size_t maxLineLength = 1024 * 1024;

bool isSeparator(char c)
{
    return c == ' ' || (c >= '\t' && c <= '\r');
}

// Where a layout finds the entry type and the name: the numbers of the words, counted from 1.
struct Layout
{
    int typeWord;
    int nameWord;
};

constexpr Layout blockNumberedLayout{3, 10};
constexpr Layout plainLayout{1, 8};

struct ListingLine
{
    char type = ' ';
    std::string_view leading; // the separators before word 1
    std::string_view rest;    // from the first character of the name word to the end of the line
};

// Splits off the type and the name of a line; false when the line has no name word.
bool splitLine(std::string_view text, Layout layout, ListingLine &line)
{
    std::size_t position = 0;
    while (position < text.size() && isSeparator(text[position]))
        ++position;
    line.leading = text.substr(0, position);
    for (int word = 1; position < text.size(); ++word) {
        if (word == layout.nameWord) {
            line.rest = text.substr(position);
            return true;
        }
        if (word == layout.typeWord)
            line.type = text[position];
        while (position < text.size() && !isSeparator(text[position]))
            ++position;
        while (position < text.size() && isSeparator(text[position]))
            ++position;
    }
    return false;
}

// Files the lines of one catalogue file. The directory that the parse touched last is kept with its
// path, so that files following their directory's line, or each other, go straight into it.
class CatalogueFiler
{
public:
    explicit CatalogueFiler(Layout layout) : layout(layout) {}

    void fileLine(std::string_view text)
    {
        ListingLine line;
        if (!splitLine(text, layout, line) || (line.type != 'd' && line.type != '-'))
            return;
        const std::string_view name = nameOf(line);
        if (line.type == 'd')
            fileDirectory(name);
        else
            fileRegularFile(name);
    }

private:
    std::string_view nameOf(const ListingLine &line)
    {
        std::string_view name = line.rest;
        if (!line.leading.empty()) {
            leadingName.assign(line.leading).append(line.rest);
            name = leadingName;
        }
        if (name.find('\\') == std::string_view::npos)
            return name;
        decodedName.assign(name);
        return unquoteName(decodedName) ? std::string_view(decodedName) : name;
    }

    void fileDirectory(std::string_view name)
    {
        if (namesEqual(name, "./"))
            return;
        createDirectoryPath(name);
        currentDirectoryPath.assign(name);
        currentDirectory = findDirectory(name);
    }

    void fileRegularFile(std::string_view name)
    {
        const std::size_t slash = name.rfind('/');
        if (slash == std::string_view::npos) {
            addFilePath(name);
            currentDirectoryPath.clear();
            currentDirectory = &catalogueRoot;
            return;
        }
        const std::string_view fileName = name.substr(slash + 1);
        if (fileName.empty())
            return;
        const std::string_view directoryPath = name.substr(0, slash + 1);
        if (namesEqual(directoryPath, currentDirectoryPath)) {
            currentDirectory->files.insert(fileName);
            return;
        }
        addFilePath(name);
        currentDirectoryPath.assign(directoryPath);
        currentDirectory = findDirectory(directoryPath);
    }

    const Layout layout;
    std::string currentDirectoryPath;
    CatalogueDirectory *currentDirectory = &catalogueRoot;
    std::string leadingName;
    std::string decodedName;
};

} // namespace

bool unquoteName(std::string &name)
{
    const std::size_t length = name.size();
    const char *firstBackslash = static_cast<const char *>(std::memchr(name.data(), '\\', length));
    if (firstBackslash == nullptr)
        return true;

    bool decoded = true;
    std::size_t in = static_cast<std::size_t>(firstBackslash - name.data());
    std::size_t out = in;
    while (in < length) {
        const char c = name[in];
        if (c != '\\') {
            name[out++] = c;
            ++in;
            continue;
        }
        if (in + 1 == length) {
            name[out++] = '\\';
            decoded = false;
            break;
        }
        const char escaped = name[in + 1];
        if (isOctalDigit(escaped)) {
            unsigned value = 0;
            std::size_t digit = in + 1;
            for (; digit < length && digit < in + 4 && isOctalDigit(name[digit]); ++digit)
                value = value * 8 + static_cast<unsigned>(name[digit] - '0');
            name[out++] = static_cast<char>(value & 0xFFu);
            in = digit;
        } else if (const int simple = simpleEscape(escaped); simple >= 0) {
            name[out++] = static_cast<char>(simple);
            in += 2;
        } else {
            name[out++] = '\\';
            name[out++] = escaped;
            in += 2;
            decoded = false;
        }
    }
    name.resize(out);
    return decoded;
}

void parseCatalogue(std::istream &input)
{
    LineReader reader(input, maxLineLength);
    CatalogueFiler filer(reader.startsWith("blk ") ? blockNumberedLayout : plainLayout);
    std::string_view line;
    while (reader.nextLine(line))
        filer.fileLine(line);
}
