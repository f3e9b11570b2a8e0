/*
 * Sorts output lines by their text; the first test that matches decides. The read report comes
 * first because it carries the archiver's prefix too and would otherwise count as a message. Any
 * other line with the prefix is an error unless isWarning knows it. Lines without the prefix are
 * compared with the program's failure texts and then searched for the words of a difference.
 */
#include "jobs/OutputLineKind.h"

#include "catalogue/ArchiverWords.h"
#include "catalogue/CompareDifference.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <string>

namespace {

constexpr std::string_view archiverPrefix = archiverWords::prefix;

// Messages that tell of something the archiver did on its own and went on: the member is there.
constexpr std::array<std::string_view, 2> noticeMessages = {
    archiverWords::leadingSlashRemoved,
    archiverWords::leadingSlashRemovedFromLinks,
};
constexpr std::string_view warningWord = archiverWords::warning;
// The text that follows the name in a skip message, joined once so that keptFileName can both test
// for it and cut it off.
const std::string skippedEnding = std::string(archiverWords::nameEnd) + std::string(archiverWords::existingKept);
constexpr std::string_view newerStart = archiverWords::newerKeptStart;
constexpr std::string_view newerEnding = archiverWords::newerKeptEnd;

// `message`: the archiver's line after its prefix, "name: text" or "text".
bool isWarning(std::string_view message)
{
    // A notice has to match the whole message, while a kept file is known by the text around its
    // name.
    if (std::ranges::find(noticeMessages, message) != noticeMessages.end() || keptFileName(message))
        return true;
    if (message.starts_with(warningWord))
        return true;
    // The word counts after a name only when ": " stands right before it: in "a: Warning: x" it is
    // found at 3, and the characters at 1 and 2 are ": ". The test for at least 2 keeps the
    // subtraction from wrapping below zero.
    const std::size_t warning = message.find(warningWord);
    return warning != std::string_view::npos && warning >= 2 && message.substr(warning - 2, 2) == ": ";
}

} // namespace

std::optional<std::string_view> keptFileName(std::string_view message)
{
    // The size must be greater, not equal, so a message that is nothing but the ending yields no
    // empty name.
    if (message.ends_with(skippedEnding) && message.size() > skippedEnding.size())
        return message.substr(0, message.size() - skippedEnding.size());
    // Comparing with the sum also makes sure that the start and the ending do not overlap in a
    // short message, and that the length taken below cannot wrap.
    if (message.starts_with(newerStart) && message.ends_with(newerEnding) &&
        message.size() > newerStart.size() + newerEnding.size())
        return message.substr(newerStart.size(), message.size() - newerStart.size() - newerEnding.size());
    return std::nullopt;
}

std::optional<std::uint64_t> archiveReadReport(std::string_view line)
{
    const std::string start = std::string(archiverPrefix) + std::string(archiverWords::archiveRead);
    if (!line.starts_with(start))
        return std::nullopt;
    const std::string_view digits = line.substr(start.size());
    std::uint64_t bytes = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), bytes);
    // The emptiness test must stay ahead of front(), which an empty view does not allow. Parsing
    // has to reach the end of the line: "1048576" is accepted, "1048576 x" stops early and is
    // refused, and a number too large for 64 bits sets the error.
    if (digits.empty() || digits.front() == '+' || error != std::errc() || end != digits.data() + digits.size())
        return std::nullopt;
    return bytes;
}

OutputLineClassifier::OutputLineClassifier(std::vector<std::string> failureLines)
    : failureLines(std::move(failureLines))
{}

OutputLineKind OutputLineClassifier::kind(std::string_view line) const
{
    // This asks whether there is a report, not how large it is, so a report of 0 bytes is still
    // set aside.
    if (archiveReadReport(line))
        return OutputLineKind::aside;
    if (line.starts_with(archiverPrefix))
        return isWarning(line.substr(archiverPrefix.size())) ? OutputLineKind::warning : OutputLineKind::error;
    // Only the beginning is compared, so a number may follow the text. An empty entry in
    // failureLines would turn every line that gets this far into an error.
    if (std::ranges::any_of(failureLines, [line](const std::string &failure) { return line.starts_with(failure); }))
        return OutputLineKind::error;
    return differenceWordsStart(line) != std::string_view::npos ? OutputLineKind::difference : OutputLineKind::ordinary;
}
