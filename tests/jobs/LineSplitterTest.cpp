/*
 * Feeds reads to a LineSplitter and compares the lines it hands to its sink at once with those it
 * gives up only in finish(). Table rows each use a fresh splitter, so nothing carries over between
 * them; a last test reuses one splitter after finish() to show that it starts afresh.
 */
#include "jobs/LineSplitter.h"

#include <gtest/gtest.h>

#include <ostream>

namespace {

using namespace std::string_literals;

struct SplitCase
{
    const char *name;
    std::vector<std::string> reads;
    std::vector<std::string> lines;    // complete after the reads
    std::vector<std::string> finished; // added by finish()
};

// The sink keeps a reference to `lines`, so the vector must outlive it. It stores a std::string
// made from the view, so a kept line does not depend on the splitter's memory.
LineSplitter::LineSink collectInto(std::vector<std::string> &lines)
{
    return [&lines](std::string_view line) { lines.emplace_back(line); };
}

void PrintTo(const SplitCase &splitCase, std::ostream *out)
{
    *out << splitCase.name;
}

class LineSplitterTest : public ::testing::TestWithParam<SplitCase>
{};

TEST_P(LineSplitterTest, CutsTheReadsIntoLines)
{
    const SplitCase &splitCase = GetParam();
    LineSplitter splitter;
    std::vector<std::string> lines;
    for (const std::string &read : splitCase.reads)
        splitter.split(read, collectInto(lines));
    EXPECT_EQ(lines, splitCase.lines);

    // A second vector keeps lines given too early apart from those that had to wait for finish().
    std::vector<std::string> finished;
    splitter.finish(collectInto(finished));
    EXPECT_EQ(finished, splitCase.finished);
}

const std::string longLine(3 * 1024 * 1024, 'x');

// The s suffix keeps zero bytes in a read, where a plain literal would stop at the first. In
// "ab\r\0\ncd" the zero is dropped before the skip is used up, so the line feed is still the
// character skipped.
INSTANTIATE_TEST_SUITE_P(
    Cases, LineSplitterTest,
    ::testing::Values(
        SplitCase{"TwoLinesInOneRead", {"abc\r\ndef\r\n"}, {"abc", "def"}, {}},
        SplitCase{"ALineCompletedByTheNextRead", {"abc\r\nde", "f\r\n"}, {"abc", "def"}, {}},
        SplitCase{"ThreeReadsMakeOneLine", {"ab", "cd", "ef\r\n"}, {"abcdef"}, {}},
        SplitCase{"TwoLineEndsInARowMakeAnEmptyLine", {"a\r\n\r\nb\r\n"}, {"a", "", "b"}, {}},
        SplitCase{"LineFeedsAloneEndNothing", {"a\nb\nc"}, {}, {"a\nb\nc"}},
        SplitCase{"LineFeedsAloneWaitForACarriageReturn", {"a\nb", "\nc\r\n"}, {"a\nb\nc"}, {}},
        SplitCase{"CarriageReturnAtTheEndOfARead", {"abc\r", "\ndef\r\n"}, {"abc", "def"}, {}},
        SplitCase{"CarriageReturnThenAnEmptyRead", {"abc\r", "", "\ndef\r\n"}, {"abc", "def"}, {}},
        SplitCase{"TheCharacterAfterACarriageReturnIsSkippedWhateverItIs", {"ab\rXcd\r\n"}, {"ab", "cd"}, {}},
        SplitCase{"ACarriageReturnAfterACarriageReturnIsSkipped", {"ab\r\rcd\r\n"}, {"ab", "cd"}, {}},
        SplitCase{"AZeroByteIsDroppedAndWhatFollowsKept", {"ab\0cd\r\nef\r\n"s}, {"abcd", "ef"}, {}},
        SplitCase{"ZeroBytesOnly", {"\0\0\0"s}, {}, {}},
        SplitCase{"AZeroByteBetweenCarriageReturnAndLineFeed", {"ab\r\0\ncd\r\n"s}, {"ab", "cd"}, {}},
        SplitCase{"AZeroByteAloneInTheNextRead", {"ab\r", "\0"s, "\ncd\r\n"}, {"ab", "cd"}, {}},
        SplitCase{"BinaryBytesStayInTheLine", {"\x01\x7f\x80\xfe\xff\r\n"}, {"\x01\x7f\x80\xfe\xff"}, {}},
        SplitCase{"APartialLineWaits", {"abc\r\nrest"}, {"abc"}, {"rest"}},
        SplitCase{"ALongLineStaysOneLine", {longLine.substr(0, 1000), longLine.substr(1000), "\r\n"}, {longLine}, {}},
        SplitCase{"NothingToFinishAfterALineEnd", {"abc\r\n"}, {"abc"}, {}}, SplitCase{"NothingRead", {}, {}, {}}),
    [](const ::testing::TestParamInfo<SplitCase> &info) { return std::string(info.param.name); });

TEST(LineSplitterFinishTest, StartsAfreshAfterFinishing)
{
    LineSplitter splitter;
    std::vector<std::string> lines;
    // The read ends on a carriage return with the skip still due. If finish() left it pending, the
    // next read would lose its first character and give "ext".
    splitter.split("tail\r", collectInto(lines));
    splitter.finish(collectInto(lines));
    splitter.split("next\r\n", collectInto(lines));
    EXPECT_EQ(lines, (std::vector<std::string>{"tail", "next"}));
}

} // namespace
