#include "catalogue/NameMatcher.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct MatchCase
{
    std::string text;
    std::string name;
    bool matches;
};

class NameMatcherTest : public testing::TestWithParam<MatchCase>
{};

TEST_P(NameMatcherTest, MatchesAsTheCatalogueComparesNames)
{
    const MatchCase &c = GetParam();
    EXPECT_EQ(NameMatcher(c.text).matches(c.name), c.matches) << '"' << c.text << "\" against \"" << c.name << '"';
}

INSTANTIATE_TEST_SUITE_P(
    Cases, NameMatcherTest,
    testing::Values(
        // A piece matches anywhere in the name, ASCII letters folded.
        MatchCase{"lib", "libfoo.so", true}, MatchCase{"lib", "zlib", true}, MatchCase{"LIB", "mylibrary", true},
        MatchCase{"lIb", "LIB", true}, MatchCase{"lib", "li", false}, MatchCase{"lib", "l-i-b", false},
        MatchCase{"aab", "aaab", true}, MatchCase{"a b", "a b.txt", true},
        // Only a to z fold: other bytes, also those from 0x80 up, match only themselves.
        MatchCase{"[", "{", false}, MatchCase{"@", "`", false}, MatchCase{"\xc3\xa4", "\xc3\x84", false},
        MatchCase{"\xc3\xa4", "b\xc3\xa4r", true},
        // A pattern matches the whole name.
        MatchCase{"*.c", "main.c", true}, MatchCase{"*.c", "MAIN.C", true}, MatchCase{"*.c", "main.cpp", false},
        MatchCase{"*.c", ".c", true}, MatchCase{"m*", "main.c", true}, MatchCase{"m*", "am", false},
        MatchCase{"?", "a", true}, MatchCase{"?", "", false}, MatchCase{"?", "ab", false},
        MatchCase{"a?c", "abc", true}, MatchCase{"a?c", "ac", false}, MatchCase{"*", "", true},
        MatchCase{"**", "x", true}, MatchCase{"*a*b*", "xxAyyBzz", true}, MatchCase{"*a*b*", "xxbyya", false},
        MatchCase{"*ab", "aab", true}, MatchCase{"*aab", "aaaab", true}, MatchCase{"a*a", "a", false},
        MatchCase{"*?.txt", ".txt", false}, MatchCase{"*?.txt", "x.txt", true}));

} // namespace
