/*
 * Checks how member names are fitted to FAT: fatSafePath() cleans each path component, and
 * fatMeetingKey() gives names that differ only in ASCII case the same key.
 */
#include "tools/tar/core/FatName.h"

#include <gtest/gtest.h>

namespace {

TEST(FatName, MakesEachComponentSafe)
{
    // Trailing dots and blanks fall off a component, so "name. . " becomes "name"; "... " would
    // leave nothing and becomes "_". The component "." is kept.
    const struct
    {
        std::string path;
        std::string safe;
    } cases[] = {
        {"src/main.c", "src/main.c"},
        {"a:b/c*d?e", "a_b/c_d_e"},
        {"\"<>|\\", "_____"},
        {"tab\tnew\nline\x7f", "tab_new_line_"},
        {"name. . /dir./x", "name/dir/x"},
        {"trailing blank ", "trailing blank"},
        {"... /x", "_/x"},
        {"./src/a", "./src/a"},
        {"dir/", "dir/"},
        {"caf\xc3\xa9", "caf\xc3\xa9"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(fatSafePath(c.path), c.safe) << c.path;
}

TEST(FatName, CaseTwinsMeet)
{
    EXPECT_EQ(fatMeetingKey("Budget.ods"), fatMeetingKey("budget.ods"));
    EXPECT_EQ(fatMeetingKey("Dir/A_b"), fatMeetingKey("dir/a_B"));
    // Only ASCII letters are folded; bytes from 0x80 up pass unchanged.
    EXPECT_EQ(fatMeetingKey("caf\xc3\xa9"), "CAF\xc3\xa9");
}

} // namespace
