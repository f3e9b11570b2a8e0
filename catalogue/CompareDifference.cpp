#include "catalogue/CompareDifference.h"

#include "catalogue/NameEscape.h"

#include <array>

namespace {

// What a compare writes after "name: " for a member that differs; "Not linked to" is followed by
// the name of the link's target.
constexpr std::array<std::string_view, 9> differenceEndings = {
    ": Mode differs", ": Uid differs",     ": Gid differs",           ": Mod time differs", ": File type differs",
    ": Size differs", ": Contents differ", ": Device number differs", ": Symlink differs",
};
constexpr std::string_view notLinked = ": Not linked to ";

// The archiver's line for a member whose file is not there: "TAR.EXE: name: Warning: Cannot
// stat: No such file or directory".
constexpr std::string_view archiverPrefix = "TAR.EXE: ";
constexpr std::string_view missingWords = ": Warning: Cannot stat: No such file or directory";

std::optional<CompareDifference> differenceOf(std::string_view name, std::string_view words)
{
    CompareDifference difference{std::string(name), std::string(words)};
    // A name with a broken escape still names the entry as far as it decodes.
    unquoteName(difference.path);
    while (difference.path.size() > 1 && difference.path.back() == '/')
        difference.path.pop_back();
    if (difference.path.empty())
        return std::nullopt;
    return difference;
}

} // namespace

std::size_t differenceWordsStart(std::string_view line)
{
    for (std::string_view ending : differenceEndings) {
        if (line.ends_with(ending))
            return line.size() - ending.size() + 2;
    }
    const std::size_t linked = line.find(notLinked);
    return linked == std::string_view::npos ? linked : linked + 2;
}

std::optional<CompareDifference> compareDifference(std::string_view line)
{
    if (line.starts_with(archiverPrefix)) {
        if (!line.ends_with(missingWords))
            return std::nullopt;
        const std::string_view message = line.substr(archiverPrefix.size());
        return differenceOf(message.substr(0, message.size() - missingWords.size()), missingWords.substr(2));
    }
    const std::size_t words = differenceWordsStart(line);
    if (words == std::string_view::npos)
        return std::nullopt;
    return differenceOf(line.substr(0, words - 2), line.substr(words));
}
