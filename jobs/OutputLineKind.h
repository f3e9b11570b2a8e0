#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// What a line of the output list reports.
enum class OutputLineKind {
    ordinary,   // a member line, or a line of the program's progress
    difference, // a compare found a member that differs from its file: "name: Mode differs"
    warning,    // the archiver's warning: "TAR.EXE: name: Warning: ...", "TAR.EXE: Removing leading ...",
                // and its word that it kept a file already there (keptFileMessage)
    error,      // any other message of the archiver, or the program's line of a failed step
    aside,      // the archiver's report of how far it has read the archive (archiveReadReport)
};

// The bytes of the archive read that `line` reports, when it is the archiver's read report
// ("TAR.EXE: Archive read: 1048576"): its decimal digits and nothing else, no more than 64 bits hold.
std::optional<std::uint64_t> archiveReadReport(std::string_view line);

// Whether the archiver's `message` (its line after "TAR.EXE: ") tells that it kept a file already
// there, as --skip-old-files ("name: skipping existing file") or --keep-newer-files ("Current
// 'name' is newer or same age") asked it to: the name it gives, else nothing.
std::optional<std::string_view> keptFileName(std::string_view message);

// Tells the kind of a line by the texts the archiver and the program write. Only the lines being
// drawn are asked about, so a line costs nothing when it arrives; the checks are a few comparisons of
// the line's ends.
class OutputLineClassifier
{
public:
    // `failureLines`: the beginnings of the program's own lines that report a failure, such as
    // "Kobrant: The archiver ended with result code ".
    explicit OutputLineClassifier(std::vector<std::string> failureLines);

    OutputLineKind kind(std::string_view line) const;

private:
    std::vector<std::string> failureLines;
};
