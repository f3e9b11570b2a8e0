#include "catalogue/ListingParser.h"

#include "catalogue/Catalogue.h"
#include "catalogue/CatalogueReadLimit.h"
#include "catalogue/LineReader.h"
#include "catalogue/ListingFormat.h"
#include "catalogue/WallClock.h"

#include <ctime>
#include <optional>
#include <string>
#include <string_view>

namespace {

// Files the lines of one catalogue file. The directory that the parse touched last is kept with its
// path, so that files following their directory's line, or each other, go straight into it.
class CatalogueFiler
{
public:
    CatalogueFiler(CatalogueLayout layout, WallClockSeconds listedAround) : layout(layout), listedAround(listedAround)
    {}

    // False for a line that fits the layout nowhere.
    bool fileLine(std::string_view text)
    {
        const ListingLine line = splitListingLine(text, layout);
        if (line.fit != LineFit::member)
            return line.fit == LineFit::record;
        const std::string_view name = nameOf(line);
        const EntryDetails details = listingEntryDetails(line, layout, listedAround);
        if (line.type == 'd')
            fileDirectory(name, details.modified);
        else
            fileEntry(name, details, linkTargetOf(line));
        return true;
    }

private:
    std::string_view nameOf(const ListingLine &line)
    {
        std::string_view name = line.name;
        if (!line.leading.empty()) {
            leadingName.assign(line.leading).append(line.name);
            name = leadingName;
        }
        return decodedListingName(name, layout, decodedName);
    }

    std::string_view linkTargetOf(const ListingLine &line)
    {
        return decodedListingName(line.linkTarget, layout, decodedTarget);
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

    void fileEntry(std::string_view name, EntryDetails details, std::string_view linkTarget)
    {
        const std::size_t slash = name.rfind('/');
        if (slash == std::string_view::npos) {
            addFilePath(name, details, linkTarget);
            currentDirectoryPath.clear();
            currentDirectory = &catalogueRoot;
            return;
        }
        const std::string_view fileName = name.substr(slash + 1);
        if (fileName.empty())
            return;
        const std::string_view directoryPath = name.substr(0, slash + 1);
        if (namesEqual(directoryPath, currentDirectoryPath)) {
            addFile(*currentDirectory, fileName, details, linkTarget);
            return;
        }
        addFilePath(name, details, linkTarget);
        currentDirectoryPath.assign(directoryPath);
        currentDirectory = findDirectory(directoryPath);
    }

    const CatalogueLayout layout;
    const WallClockSeconds listedAround;
    std::string currentDirectoryPath;
    CatalogueDirectory *currentDirectory = &catalogueRoot;
    std::string leadingName;
    std::string decodedName;
    std::string decodedTarget;
};

bool isBlank(std::string_view line)
{
    return skipListingSeparators(line, 0) == line.size();
}

// The local wall clock now: bsdtar shows the time without its year for members of the half year
// around the listing's making, and the stream read here does not tell when that was. A catalogue is
// most often read soon after it is made, for a restore from the last backups; an older one shows such
// members in the wrong year, never with a wrong day or time.
WallClockSeconds wallClockNow()
{
    return localWallClockSeconds(std::time(nullptr));
}

} // namespace

CatalogueReading parseCatalogue(std::istream &input, const std::function<void()> &beforeFiling,
                                const CatalogueReadLimits &limits)
{
    LimitedCatalogueInput limited(*input.rdbuf(), limits);
    std::istream limitedInput(&limited);
    LineReader reader(limitedInput, maxListingLineLength);
    CatalogueReading reading;
    std::optional<CatalogueFiler> filer;
    std::size_t linesLooked = 0;
    std::string_view line;
    for (LineReader::Read read; (read = reader.readLine(line)) != LineReader::Read::end;) {
        limited.lineRead();
        if (read == LineReader::Read::line && isBlank(line))
            continue;
        if (!filer) {
            const std::optional<CatalogueLayout> layout =
                read == LineReader::Read::line ? layoutOfLine(line) : std::nullopt;
            if (!layout) {
                // A zero byte before the first member line shows a binary file, such as a tar archive
                // that holds a catalogue file: no catalogue, though listing lines follow.
                const bool binary = read == LineReader::Read::line && line.find('\0') != std::string_view::npos;
                if (++linesLooked == layoutDetectionLines || binary)
                    return {};
                ++reading.skippedLines;
                continue;
            }
            reading.isCatalogue = true;
            reading.layout = *layout;
            filer.emplace(*layout, wallClockNow());
            if (beforeFiling)
                beforeFiling();
        }
        if (read == LineReader::Read::overlong || !filer->fileLine(line))
            ++reading.skippedLines;
        else
            limited.catalogueLineEnded();
    }
    if (!filer || limited.reachedLimit())
        return {};
    computeDirectoryTotals();
    return reading;
}
