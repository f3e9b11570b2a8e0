/*
 * Checks unquoteName on a table of names, comparing both its return value and the string it leaves
 * behind, since it decodes in place. A name with an unknown or unfinished escape must give false,
 * yet its other escapes are still decoded. Two further cases cut a name off inside an escape.
 */
#include "catalogue/NameEscape.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace {

using namespace std::string_literals;

struct UnquoteCase
{
    // Also becomes the test's name suffix, so it must be unique and hold only what gtest allows
    // there: letters, digits and underscores.
    const char *label;
    std::string input;
    std::string expected;
    bool decoded;
};

void PrintTo(const UnquoteCase &c, std::ostream *out)
{
    *out << c.label;
}

class UnquoteNameTest : public testing::TestWithParam<UnquoteCase>
{};

TEST_P(UnquoteNameTest, DecodesInPlace)
{
    const UnquoteCase &c = GetParam();
    std::string name = c.input;
    EXPECT_EQ(unquoteName(name), c.decoded);
    EXPECT_EQ(name, c.expected);
}

// \128 takes only the digits 12, which make 10, and leaves the 8; \400 is 256 and wraps to a null
// byte, hence the s suffix, without which the expected string would end at a. Split literals keep
// a following hex digit out of the \x escape.
const UnquoteCase unquoteCases[] = {
    {"NoEscape", "src/main.c", "src/main.c", true},
    {"Empty", "", "", true},
    {"Backslash", R"(a\\b)", R"(a\b)", true},
    {"LineFeed", R"(a\nb)", "a\nb", true},
    {"Tab", R"(a\tb)", "a\tb", true},
    {"FormFeed", R"(a\fb)", "a\fb", true},
    {"Backspace", R"(a\bb)", "a\bb", true},
    {"CarriageReturn", R"(a\rb)", "a\rb", true},
    {"Delete", R"(a\?b)",
     "a\x7F"
     "b",
     true},
    {"DoubledBackslashBeforeN", R"(a\\nb)", R"(a\nb)", true},
    {"OctalBlank", R"(my\040notes)", "my notes", true},
    {"OctalBackslashNotDecodedAgain", R"(a\134n)", R"(a\n)", true},
    {"OctalWrapsModulo256", R"(a\400b)", "a\0b"s, true},
    {"OctalOneDigit", R"(a\7b)",
     "a\x07"
     "b",
     true},
    {"OctalTwoDigitsBeforeNonOctal", R"(\128)",
     "\x0A"
     "8",
     true},
    {"OctalTakesAtMostThreeDigits", R"(\1011)", "A1", true},
    {"OctalAtEnd", R"(end\60)", "end0", true},
    {"OctalHighByte", R"(\377)", "\xFF", true},
    {"OctalProducesSlash", R"(dir\057file)", "dir/file", true},
    {"UnknownEscapeKept", R"(a\qb\n)", "a\\qb\n", false},
    {"UnknownEscapeDigitEight", R"(\8)", R"(\8)", false},
    {"TrailingBackslash", R"(a\tb\)", "a\tb\\", false},
    {"OnlyBackslash", R"(\)", R"(\)", false},
    {"EscapesBackToBack", R"(\\\\\n\t)", "\\\\\n\t", true},
};

INSTANTIATE_TEST_SUITE_P(Table, UnquoteNameTest, testing::ValuesIn(unquoteCases),
                         [](const testing::TestParamInfo<UnquoteCase> &info) { return info.param.label; });

// The decoder must stop at the name's end even when the bytes behind it in the buffer look like an escape.
TEST(UnquoteNameBounds, NeverReadsPastTheName)
{
    std::string buffer = "ab\\"
                         "\\n";
    std::string name = buffer.substr(0, 3);
    EXPECT_FALSE(unquoteName(name));
    EXPECT_EQ(name, "ab\\");

    // Cut to three characters, the name ends in \1 and must give the byte 1; the full \123 would
    // be 83, an S.
    std::string octal = std::string("x\\1") + "23";
    octal.resize(3);
    EXPECT_TRUE(unquoteName(octal));
    EXPECT_EQ(octal, "x\x01");
}

} // namespace
