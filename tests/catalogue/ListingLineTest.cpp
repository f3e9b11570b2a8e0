/*
 * Cuts sample lines into words through findWordStarts and wordAt and compares them with the words
 * expected, among them lines with fewer words than asked for, with none and with a zero byte.
 */
#include "catalogue/ListingLine.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace {

using namespace std::string_literals;

std::vector<std::string> firstWords(std::string_view line, std::size_t count)
{
    std::array<std::size_t, 4> starts{};
    // count may be 4 at most, the room in starts.
    const std::size_t found = findWordStarts(line, std::span(starts).first(count));
    std::vector<std::string> words;
    // Only word number count runs on to the line's end: "a b" asked for 4 words finds 2, and both
    // are cut by wordAt.
    for (std::size_t i = 0; i < found; ++i)
        words.emplace_back(i + 1 == count ? line.substr(starts[i]) : wordAt(line, starts[i]));
    return words;
}

// The last word asked for runs to the end of the line, as a name does.
TEST(ListingLine, SplitsWordsAtEverySeparatorButLeavesTheLastToTheEnd)
{
    const struct
    {
        std::string line;
        std::size_t count;
        std::vector<std::string> words;
    } cases[] = {
        {"a b c d", 3, {"a", "b", "c d"}},
        {" \t\v\f\r a\tb\r\nc  d e ", 3, {"a", "b", "c  d e "}},
        {"a b", 4, {"a", "b"}},
        {"  \t ", 2, {}},
        {"", 1, {}},
        {"a b", 0, {}},
        {"a\0b c"s, 2, {"a\0b"s, "c"}},
        {"\x85x\xa0y", 2, {"\x85x\xa0y"}}, // only ASCII separators count
    };
    for (const auto &c : cases)
        EXPECT_EQ(firstWords(c.line, c.count), c.words) << c.line;
}

} // namespace
