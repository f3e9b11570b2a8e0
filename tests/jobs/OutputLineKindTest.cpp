/*
 * Checks the classifier against a table of single output lines, each with the kind expected for
 * it. Every row becomes a test of its own, with a classifier built afresh. The rows come in near
 * pairs that mark the borders: a colon inside a file name leaves the line ordinary while a
 * difference message after the name does not, and "Warning:" inside a path does not turn an error
 * into a warning.
 */
#include "jobs/OutputLineKind.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string_view>

namespace {

struct LineCase
{
    std::string_view line;
    OutputLineKind kind;
};

// GoogleTest finds this by its name and uses it to print the parameter. The quotes keep the empty
// line visible.
void PrintTo(const LineCase &lineCase, std::ostream *out)
{
    *out << '"' << lineCase.line << '"';
}

// Lines as TAR.EXE and the job write them (the line end already taken off).
constexpr LineCase lineCases[] = {
    {"home/ann/notes.txt", OutputLineKind::ordinary},
    {"home/ann/", OutputLineKind::ordinary},
    {"Kobrant: The job has finished.", OutputLineKind::ordinary},
    {"Kobrant: Rewinding the tape...", OutputLineKind::ordinary},
    {"home/ann/notes: a different story.txt", OutputLineKind::ordinary},
    {"home/ann/notes.txt: Contents differ", OutputLineKind::difference},
    {"home/ann/notes.txt: Size differs", OutputLineKind::difference},
    {"home/ann/notes.txt: Mod time differs", OutputLineKind::difference},
    {"home/ann/bin: File type differs", OutputLineKind::difference},
    {"home/ann/link: Symlink differs", OutputLineKind::difference},
    {"home/ann/copy: Not linked to home/ann/notes.txt", OutputLineKind::difference},
    {"TAR.EXE: home/ann/gone.txt: Warning: Cannot stat: No such file or directory", OutputLineKind::warning},
    {"TAR.EXE: Removing leading `/' from member names", OutputLineKind::warning},
    // A file already there that an extraction keeps, as it was asked to.
    {"TAR.EXE: home/ann/notes.txt: skipping existing file", OutputLineKind::warning},
    {"TAR.EXE: Current 'home/ann/notes.txt' is newer or same age", OutputLineKind::warning},
    {"TAR.EXE: Current 'home/ann/notes.txt' is older", OutputLineKind::error},
    {"TAR.EXE: home/ann/notes.txt: Cannot open: Permission denied", OutputLineKind::error},
    {"TAR.EXE: home/ann/Warning: x: Cannot write: No space left on device", OutputLineKind::error},
    {"TAR.EXE: This does not look like a tar archive", OutputLineKind::error},
    {"TAR.EXE: Skipping to next header", OutputLineKind::error},
    {"Kobrant: The archiver ended with result code 2", OutputLineKind::error},
    {"Kobrant: Rewinding the tape failed with result code 1", OutputLineKind::error},
    {"TAR.EXE: Archive read: 1048576", OutputLineKind::aside},
    {"", OutputLineKind::ordinary},
};

class OutputLineKindTest : public testing::TestWithParam<LineCase>
{};

TEST_P(OutputLineKindTest, TellsWhatTheLineReports)
{
    // These are the beginnings of the job's own failure messages, up to the blank before the
    // number, so "ended with result code 2" is an error whatever the number. Other lines starting
    // with "Kobrant: " stay ordinary, as "The job has finished." does.
    const OutputLineClassifier classifier(
        {"Kobrant: The archiver ended with result code ", "Kobrant: Rewinding the tape failed with result code "});
    EXPECT_EQ(classifier.kind(GetParam().line), GetParam().kind) << GetParam().line;
}

// Without a name function the tests are numbered by their row, from 0 to 23. A row put in the
// middle renumbers those after it.
INSTANTIATE_TEST_SUITE_P(Lines, OutputLineKindTest, testing::ValuesIn(lineCases));

} // namespace
