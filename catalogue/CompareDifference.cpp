/*
 * Splits an archiver's message about a differing or missing file into the member's name and the
 * words after it. compareDifference tries the prefixed warning first, then the forms
 * differenceWordsStart knows, and differenceOf decodes the name.
 */
#include "catalogue/CompareDifference.h"

#include "catalogue/ArchiverWords.h"
#include "catalogue/NameEscape.h"

namespace {

using namespace archiverWords;

// Whether `line` ends in "name: " and `words`, with a name of any length.
bool endsWithWords(std::string_view line, std::string_view words)
{
    return line.size() >= nameEnd.size() + words.size() && line.ends_with(words) &&
           line.substr(line.size() - words.size() - nameEnd.size(), nameEnd.size()) == nameEnd;
}

std::optional<CompareDifference> differenceOf(std::string_view name, std::string_view words)
{
    CompareDifference difference{std::string(name), std::string(words)};
    // A name with a broken escape still names the entry as far as it decodes.
    unquoteName(difference.path);
    // "a//" becomes "a", but a name of slashes alone keeps one.
    while (difference.path.size() > 1 && difference.path.back() == '/')
        difference.path.pop_back();
    if (difference.path.empty())
        return std::nullopt;
    return difference;
}

} // namespace

std::size_t differenceWordsStart(std::string_view line)
{
    for (std::string_view words : differences) {
        if (endsWithWords(line, words))
            return line.size() - words.size();
    }
    // These words may have more text after them, so they are searched for from the front and the
    // first place found counts.
    const std::size_t linked = line.find(std::string(nameEnd) + std::string(notLinkedTo));
    return linked == std::string_view::npos ? linked : linked + nameEnd.size();
}

std::optional<CompareDifference> compareDifference(std::string_view line)
{
    if (line.starts_with(prefix)) {
        const std::string_view message = line.substr(prefix.size());
        if (!endsWithWords(message, missingFile))
            return std::nullopt;
        return differenceOf(message.substr(0, message.size() - missingFile.size() - nameEnd.size()), missingFile);
    }
    const std::size_t words = differenceWordsStart(line);
    if (words == std::string_view::npos)
        return std::nullopt;
    // The separator stands right before the words in every form found, so the subtraction cannot
    // wrap.
    return differenceOf(line.substr(0, words - nameEnd.size()), line.substr(words));
}
