#include "jobs/OutputLineKind.h"

#include <algorithm>
#include <array>

namespace {

constexpr std::string_view archiverPrefix = "TAR.EXE: ";

// What a compare writes after "name: " for a member that differs; "Not linked to" is followed by
// the name of the link's target.
constexpr std::array<std::string_view, 9> differenceEndings = {
    ": Mode differs", ": Uid differs",     ": Gid differs",           ": Mod time differs", ": File type differs",
    ": Size differs", ": Contents differ", ": Device number differs", ": Symlink differs",
};
constexpr std::string_view notLinked = ": Not linked to ";

// Messages that tell of something the archiver did on its own and went on: the member is there.
constexpr std::array<std::string_view, 2> noticeMessages = {
    "Removing leading `/' from member names",
    "Removing leading `/' from hard link targets",
};
constexpr std::string_view warningWord = "Warning: ";

bool isDifference(std::string_view line)
{
    return std::ranges::any_of(differenceEndings, [line](std::string_view ending) { return line.ends_with(ending); }) ||
           line.find(notLinked) != std::string_view::npos;
}

// `message`: the archiver's line after its prefix, "name: text" or "text".
bool isWarning(std::string_view message)
{
    if (std::ranges::find(noticeMessages, message) != noticeMessages.end())
        return true;
    if (message.starts_with(warningWord))
        return true;
    const std::size_t warning = message.find(warningWord);
    return warning != std::string_view::npos && warning >= 2 && message.substr(warning - 2, 2) == ": ";
}

} // namespace

OutputLineClassifier::OutputLineClassifier(std::vector<std::string> failureLines)
    : failureLines(std::move(failureLines))
{}

OutputLineKind OutputLineClassifier::kind(std::string_view line) const
{
    if (line.starts_with(archiverPrefix))
        return isWarning(line.substr(archiverPrefix.size())) ? OutputLineKind::warning : OutputLineKind::error;
    if (std::ranges::any_of(failureLines, [line](const std::string &failure) { return line.starts_with(failure); }))
        return OutputLineKind::error;
    return isDifference(line) ? OutputLineKind::difference : OutputLineKind::ordinary;
}
