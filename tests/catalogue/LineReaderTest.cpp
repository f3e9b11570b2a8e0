/*
 * Runs LineReader over short texts and checks how it cuts them into lines. readLine reports a
 * line, a line too long or the end; nextLine gives the lines within the limit and false at the
 * end; startsWith looks at the coming text and leaves it unread. The table is repeated with many
 * chunk sizes, since the result must not depend on how the input is split up.
 */
#include "catalogue/LineReader.h"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace std::string_literals;
using Lines = std::vector<std::optional<std::string>>; // an empty entry for a line too long

constexpr std::nullopt_t overlong = std::nullopt;

Lines readLines(const std::string &text, std::size_t maxLineLength, std::size_t chunkSize)
{
    std::istringstream input(text);
    LineReader reader(input, maxLineLength, chunkSize);
    Lines lines;
    std::string_view line;
    // A result that is neither line nor end is entered as overlong. The view is copied into a
    // string at once, so the list does not rely on it after the next read.
    for (LineReader::Read read; (read = reader.readLine(line)) != LineReader::Read::end;)
        lines.push_back(read == LineReader::Read::line ? std::optional<std::string>(line) : overlong);
    return lines;
}

Lines nextLines(const std::string &text, std::size_t maxLineLength, std::size_t chunkSize)
{
    std::istringstream input(text);
    LineReader reader(input, maxLineLength, chunkSize);
    Lines lines;
    std::string_view line;
    while (reader.nextLine(line))
        lines.emplace_back(line);
    return lines;
}

// Turns what readLine should give into what nextLine should give: {"12345", overlong, "ab"}
// becomes {"12345", "ab"}. Empty lines stay, because an empty string is not equal to nullopt.
Lines withoutOverlong(Lines lines)
{
    std::erase(lines, overlong);
    return lines;
}

struct LineCase
{
    const char *label;
    std::string text;
    std::size_t maxLineLength;
    Lines expected;
};

void PrintTo(const LineCase &c, std::ostream *out)
{
    *out << c.label;
}

class LineReaderTest : public testing::TestWithParam<LineCase>
{};

// Every chunk size from one byte up must give the same lines, wherever a line end falls in a chunk;
// readLine reports each line too long where it stands, nextLine passes over it.
TEST_P(LineReaderTest, SplitsLinesWhateverTheChunkSize)
{
    const LineCase &c = GetParam();
    // The small sizes put a CR and its LF into different chunks; 65536 holds each text of the
    // table whole.
    for (std::size_t chunkSize : {1, 2, 3, 4, 5, 7, 8, 13, 64, 65536}) {
        EXPECT_EQ(readLines(c.text, c.maxLineLength, chunkSize), c.expected) << "chunk size " << chunkSize;
        EXPECT_EQ(nextLines(c.text, c.maxLineLength, chunkSize), withoutOverlong(c.expected))
            << "chunk size " << chunkSize;
    }
}

// The limit counts neither the LF nor the one CR before it. With a limit of 5, "12345\r\n" fits,
// "12345\r\r\n" keeps one CR and is too long, and so is "12345\r" at the end of the input, where
// no LF makes the CR part of a line end.
const LineCase lineCases[] = {
    {"Empty", "", 10, {}},
    {"OnlyLineFeed", "\n", 10, {""}},
    {"LastLineWithoutLineFeed", "ab\ncd", 10, {"ab", "cd"}},
    {"CarriageReturnBeforeLineFeed", "ab\r\ncd\r\n", 10, {"ab", "cd"}},
    {"OnlyOneCarriageReturnBelongsToTheLineEnd", "ab\r\r\n", 10, {"ab\r"}},
    {"CarriageReturnElsewhereKept", "a\rb\n\r\rc\r", 10, {"a\rb", "\r\rc\r"}},
    {"EmptyLines", "\r\n\n\r\n", 10, {"", "", ""}},
    {"ZeroBytes", "a\0b\n\0\n"s, 10, {"a\0b"s, "\0"s}},
    {"LineOfExactlyTheLimit", "12345\n123456\nab", 5, {"12345", overlong, "ab"}},
    {"LimitLeavesRoomForTheCarriageReturn", "12345\r\n12345\r\r\n", 5, {"12345", overlong}},
    {"OverlongLastLineWithoutLineFeed", "ab\n123456", 5, {"ab", overlong}},
    {"OverlongLinesBackToBack", "123456\n1234567890\n\nx\n", 5, {overlong, overlong, "", "x"}},
    {"CarriageReturnAtTheEndIsNotALineEnd", "12345\r", 5, {overlong}},
    {"FarOverlongLineAtTheEnd", "x\n" + std::string(100, 'y'), 5, {"x", overlong}},
};

INSTANTIATE_TEST_SUITE_P(Table, LineReaderTest, testing::ValuesIn(lineCases),
                         [](const testing::TestParamInfo<LineCase> &info) { return info.param.label; });

TEST(LineReaderPrefix, LooksAheadWithoutTakingTheLine)
{
    // The smallest chunk is just as long as the prefix looked for.
    for (std::size_t chunkSize : {4, 5, 64}) {
        std::istringstream input("blk 0 x\nnext\n");
        LineReader reader(input, 100, chunkSize);
        EXPECT_TRUE(reader.startsWith("blk "));
        EXPECT_FALSE(reader.startsWith("blk0"));
        std::string_view line;
        ASSERT_TRUE(reader.nextLine(line));
        EXPECT_EQ(line, "blk 0 x");
        ASSERT_TRUE(reader.nextLine(line));
        EXPECT_EQ(line, "next");
        EXPECT_FALSE(reader.nextLine(line));
    }
}

// Three characters cannot match a prefix of four, and the failed look ahead must leave them to be
// read as a line.
TEST(LineReaderPrefix, ShortInputDoesNotMatch)
{
    std::istringstream input("blk");
    LineReader reader(input, 100, 4);
    EXPECT_FALSE(reader.startsWith("blk "));
    std::string_view line;
    ASSERT_TRUE(reader.nextLine(line));
    EXPECT_EQ(line, "blk");
}

} // namespace
