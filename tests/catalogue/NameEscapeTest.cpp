/*
 * Compares escaped names with fixed texts, then escapes names holding every byte value and decodes
 * them with unquoteName, which has to give back the name it started from.
 */
#include "catalogue/NameEscape.h"

#include <gtest/gtest.h>

namespace {

TEST(NameEscape, EscapesWhatTheDecoderKnows)
{
    const struct
    {
        std::string name;
        std::string escaped;
    } cases[] = {
        {"plain/name.txt", "plain/name.txt"},
        {"a\\b", "a\\\\b"},
        {"new\nline", "new\\nline"},
        {"tab\there", "tab\\there"},
        {"ff\fbs\bcr\r", "ff\\fbs\\bcr\\r"},
        {"del\x7f", "del\\?"},
        {"bell\a vt\v", "bell\\007 vt\\013"},
        {std::string("nul\0x", 5), "nul\\000x"},
        {"\x01"
         "7",
         "\\0017"}, // three digits, so a digit after them stays a digit
        {" leading blank", "\\040leading blank"},
        {"inner blank ", "inner blank "},
        {"d/ sub", "d/ sub"}, // only the name's first blank
        {"caf\xc3\xa9 \xff\xfe", "caf\xc3\xa9 \xff\xfe"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(escapedName(c.name), c.escaped);
}

TEST(NameEscape, WordsEscapeEveryBlank)
{
    std::string out;
    appendEscapedWord(out, "domain users");
    EXPECT_EQ(out, "domain\\040users");
}

TEST(NameEscape, EveryByteComesBackThroughUnquoteName)
{
    std::string all;
    // An int, because an unsigned char would wrap from 255 to 0 and not end the loop.
    for (int c = 0; c < 256; ++c)
        all.push_back(static_cast<char>(c));
    // The last two already look like escapes, so a backslash left unescaped would not come back as
    // itself.
    for (const std::string &name : {all, " " + all, all + "\\", std::string("\\\\n"), std::string("\\0")}) {
        // unquoteName changes the string it is given, so name stays apart for the comparison.
        std::string decoded = escapedName(name);
        ASSERT_TRUE(unquoteName(decoded));
        EXPECT_EQ(decoded, name);
    }
}

} // namespace
