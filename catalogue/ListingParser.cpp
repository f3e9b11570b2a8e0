#include "catalogue/ListingParser.h"

#include "catalogue/Catalogue.h"
#include "catalogue/LineReader.h"
#include "catalogue/NameEscape.h"

#include <string_view>

namespace {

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

void parseCatalogue(std::istream &input)
{
    LineReader reader(input, maxLineLength);
    CatalogueFiler filer(reader.startsWith("blk ") ? blockNumberedLayout : plainLayout);
    std::string_view line;
    while (reader.nextLine(line))
        filer.fileLine(line);
}
