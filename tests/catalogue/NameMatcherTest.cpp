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
        // Only letters fold: "[" is no "{", "@" no "`".
        MatchCase{"[", "{", false}, MatchCase{"@", "`", false},
        // Every letter of UTF-8 folds by the simple case mappings, whatever its length in bytes.
        MatchCase{"été", "Été 2023", true}, MatchCase{"ÉTÉ", "avant l'été", true}, MatchCase{"ä", "BÄR", true},
        MatchCase{"éb", "aÉB", true}, MatchCase{"é", "e", false}, MatchCase{"москва", "МОСКВА.txt", true},
        MatchCase{"οδος", "ΟΔΟΣ", true}, MatchCase{"σ", "ς", true}, MatchCase{"straße", "STRAẞE", true},
        MatchCase{"\U00010428", "\U00010400", true}, MatchCase{"k", "\u212A", true}, MatchCase{"kk", "\u212A", false},
        MatchCase{"xk", "ax\u212A", true}, MatchCase{"*xk", "ax\u212A", true}, MatchCase{"a*", "A\u212A", true},
        // A fold into more characters is none of the simple mappings.
        MatchCase{"STRASSE", "straße", false}, MatchCase{"straße", "STRASSE", false},
        // A byte that starts no valid UTF-8 character matches only itself: lone, cut short,
        // overlong, a surrogate.
        MatchCase{"\xff", "a\xff", true}, MatchCase{"\xff", "\xfe", false}, MatchCase{"\xc3", "\xc3\xa9", false},
        MatchCase{"\xc3", "caf\xc3", true}, MatchCase{"/", "\xc0\xaf", false}, MatchCase{"\xed", "\xed\xa0\x80", true},
        // A pattern matches the whole name.
        MatchCase{"*.c", "main.c", true}, MatchCase{"*.c", "MAIN.C", true}, MatchCase{"*.c", "main.cpp", false},
        MatchCase{"*.c", ".c", true}, MatchCase{"m*", "main.c", true}, MatchCase{"m*", "am", false},
        MatchCase{"?", "a", true}, MatchCase{"?", "", false}, MatchCase{"?", "ab", false},
        MatchCase{"a?c", "abc", true}, MatchCase{"a?c", "ac", false}, MatchCase{"*", "", true},
        MatchCase{"**", "x", true}, MatchCase{"*a*b*", "xxAyyBzz", true}, MatchCase{"*a*b*", "xxbyya", false},
        MatchCase{"*ab", "aab", true}, MatchCase{"*aab", "aaaab", true}, MatchCase{"a*a", "a", false},
        MatchCase{"*?.txt", ".txt", false}, MatchCase{"*?.txt", "x.txt", true},
        // "?" is one character, one byte that starts none included; letters fold in patterns too.
        MatchCase{"caf?", "café", true}, MatchCase{"caf??", "café", false}, MatchCase{"caf?", "caf\xc3", true},
        MatchCase{"?", "\xff", true}, MatchCase{"?", "\U0001F600", true}, MatchCase{"*É", "café", true},
        MatchCase{"*é*é", "ÉtÉ", true}, MatchCase{"Ж*", "жук", true}));

} // namespace
