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
    CatalogueFiler(CatalogueLayout layout, WallClockSeconds listedAround, LeftDirectoryKeeper *keeper)
        : layout(layout), listedAround(listedAround), keeper(keeper)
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
        leaveFor(name);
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
            leaveFor({});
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
        leaveFor(directoryPath);
        addFilePath(name, details, linkTarget);
        currentDirectoryPath.assign(directoryPath);
        currentDirectory = findDirectory(directoryPath);
    }

    // Before a line whose directory is `next` is filed: the directories of the path filed last that
    // `next` does not lie in are left; the topmost of them, with the others below it, goes to the
    // keeper. The directory filed into last may go with it: the caller finds it again.
    void leaveFor(std::string_view next)
    {
        if (keeper == nullptr)
            return;
        const std::string_view current = currentDirectoryPath;
        std::size_t common = 0;
        for (std::size_t at = 0; at < current.size() && at < next.size() && current[at] == next[at]; ++at) {
            if (current[at] == '/')
                common = at + 1;
        }
        if (common == current.size())
            return;
        const std::size_t slash = current.find('/', common);
        const std::size_t end = slash == std::string_view::npos ? current.size() : slash;
        CatalogueDirectory *parent = findDirectory(current.substr(0, common));
        const std::string_view name = current.substr(common, end - common);
        CatalogueDirectory *leaving = parent == nullptr ? nullptr : parent->subdirectories.find(name);
        if (leaving == nullptr)
            return;
        computeDirectoryTotals(*leaving);
        if (common > 0 && leaving->directoriesBelow + leaving->filesBelow < keeper->fewestEntries)
            return;
        std::optional<CatalogueDirectory> left = parent->subdirectories.take(name);
        std::string path(current.substr(0, end));
        path.push_back('/');
        keeper->keep({std::move(path), std::move(*left)});
    }

    const CatalogueLayout layout;
    const WallClockSeconds listedAround;
    LeftDirectoryKeeper *const keeper;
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
                                const CatalogueReadLimits &limits, LeftDirectoryKeeper *keeper)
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
            filer.emplace(*layout, wallClockNow(), keeper);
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
    if (keeper != nullptr) {
        // Inner directories were left before the ones that held them: the outer ones go back first.
        std::vector<LeftDirectory> left = keeper->giveBack();
        for (auto directory = left.rbegin(); directory != left.rend(); ++directory)
            refileDirectory(directory->path, std::move(directory->directory));
    }
    computeDirectoryTotals();
    return reading;
}
