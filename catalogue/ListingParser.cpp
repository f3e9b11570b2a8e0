#include "catalogue/ListingParser.h"

#include "catalogue/Catalogue.h"
#include "catalogue/LineReader.h"
#include "catalogue/ListingDetails.h"
#include "catalogue/ListingLine.h"
#include "catalogue/NameEscape.h"

#include <array>
#include <span>
#include <string_view>

namespace {

struct LineFields
{
    char type = ' ';
    std::string_view leading; // the separators before word 1
    std::string_view rest;    // from the first character of the name word to the end of the line
    EntryDetails details;
};

// Splits off the type and the name of a line; false when the line has no name word.
bool splitLine(std::string_view text, ListingLayout layout, LineFields &line)
{
    static_assert(plainLayout.nameWord <= blockNumberedLayout.nameWord);
    std::array<std::size_t, blockNumberedLayout.nameWord> starts;
    if (findWordStarts(text, std::span(starts).first(layout.nameWord)) < layout.nameWord)
        return false;
    line.leading = text.substr(0, starts[0]);
    line.type = text[starts[layout.typeWord - 1]];
    line.rest = text.substr(starts[layout.nameWord - 1]);
    if (line.type == 'd' || line.type == '-')
        line.details =
            parseEntryDetails(wordAt(text, starts[layout.sizeWord() - 1]), wordAt(text, starts[layout.dateWord() - 1]),
                              wordAt(text, starts[layout.timeWord() - 1]));
    return true;
}

// Files the lines of one catalogue file. The directory that the parse touched last is kept with its
// path, so that files following their directory's line, or each other, go straight into it.
class CatalogueFiler
{
public:
    explicit CatalogueFiler(ListingLayout layout) : layout(layout) {}

    void fileLine(std::string_view text)
    {
        LineFields line;
        if (!splitLine(text, layout, line) || (line.type != 'd' && line.type != '-'))
            return;
        const std::string_view name = nameOf(line);
        if (line.type == 'd')
            fileDirectory(name, line.details.modified);
        else
            fileRegularFile(name, line.details);
    }

private:
    std::string_view nameOf(const LineFields &line)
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

    // A directory met twice keeps the time of its first line; one that its files made first takes the
    // time of its own line.
    void fileDirectory(std::string_view name, WallClockSeconds modified)
    {
        if (namesEqual(name, "./"))
            return;
        createDirectoryPath(name);
        currentDirectoryPath.assign(name);
        currentDirectory = findDirectory(name);
        if (currentDirectory != &catalogueRoot && currentDirectory->details.modified == unknownModified)
            currentDirectory->details.modified = modified;
    }

    void fileRegularFile(std::string_view name, EntryDetails details)
    {
        const std::size_t slash = name.rfind('/');
        if (slash == std::string_view::npos) {
            addFilePath(name, details);
            currentDirectoryPath.clear();
            currentDirectory = &catalogueRoot;
            return;
        }
        const std::string_view fileName = name.substr(slash + 1);
        if (fileName.empty())
            return;
        const std::string_view directoryPath = name.substr(0, slash + 1);
        if (namesEqual(directoryPath, currentDirectoryPath)) {
            addFile(*currentDirectory, fileName, details);
            return;
        }
        addFilePath(name, details);
        currentDirectoryPath.assign(directoryPath);
        currentDirectory = findDirectory(directoryPath);
    }

    const ListingLayout layout;
    std::string currentDirectoryPath;
    CatalogueDirectory *currentDirectory = &catalogueRoot;
    std::string leadingName;
    std::string decodedName;
};

} // namespace

CatalogueReading parseCatalogue(std::istream &input, const std::function<void()> &beforeFiling)
{
    LineReader reader(input, maxListingLineLength);
    CatalogueFiler filer(reader.startsWith(blockNumberedPrefix) ? blockNumberedLayout : plainLayout);
    if (beforeFiling)
        beforeFiling();
    std::string_view line;
    while (reader.nextLine(line))
        filer.fileLine(line);
    computeDirectoryTotals();
    return {true, 0};
}
