/*
 * Checks the text that CatalogueWriter::appendLine() and modeWord() produce, character for
 * character. The fixture pins the time zone, member() builds a ListedMember with fixed owner,
 * group, size and time, and line() passes it through the writer into an empty string. A test
 * changes just the fields it is about, so the rest of each expected line stays the same. The
 * expectations together describe a line of blank-separated words, ended by CR LF, in which odd
 * names, odd owners and far-off times must not change the number of words before the name.
 */
#include "tools/tar/core/CatalogueWriter.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

namespace {

class CatalogueWriterTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // The expected lines hold clock times, so the zone must be fixed or they would differ from
        // machine to machine. tzset() makes the C library take up the changed variable.
        setenv("TZ", "UTC", 1);
        tzset();
    }

    // Starts from an empty string, because appendLine() adds to what it is given. Without a block
    // number the line has no "blk N" words in front.
    std::string line(const ListedMember &member, std::optional<std::uint64_t> block = std::nullopt)
    {
        std::string out;
        writer.appendLine(out, member, block);
        return out;
    }

    static ListedMember member(char type, std::string name)
    {
        ListedMember listed;
        listed.type = type;
        // Defaults that the expected lines rely on: 0755 gives "rwxr-xr-x" for directories, 0644
        // gives "rw-r--r--" for other types, and only plain files have a size other than 0.
        listed.permissions = type == 'd' ? 0755 : 0644;
        listed.owner = "user";
        listed.group = "group";
        listed.size = type == '-' ? 1234 : 0;
        listed.modified = 1704110400; // 2024-01-01 12:00 UTC
        listed.name = std::move(name);
        return listed;
    }

    CatalogueWriter writer;
};

TEST_F(CatalogueWriterTest, PlainAndBlockNumberedLayouts)
{
    EXPECT_EQ(line(member('-', "src/a.c")), "-rw-r--r-- 1 user group 1234 2024-01-01 12:00 src/a.c\r\n");
    EXPECT_EQ(line(member('-', "src/a.c"), 17), "blk 17 -rw-r--r-- 1 user group 1234 2024-01-01 12:00 src/a.c\r\n");
}

TEST_F(CatalogueWriterTest, EntryKinds)
{
    ListedMember directory = member('d', "src");
    EXPECT_EQ(line(directory), "drwxr-xr-x 1 user group 0 2024-01-01 12:00 src/\r\n");
    // A name that already ends in a slash must not get a second one.
    directory.name = "src/";
    EXPECT_EQ(line(directory), "drwxr-xr-x 1 user group 0 2024-01-01 12:00 src/\r\n");

    ListedMember symbolic = member('l', "lib/link");
    symbolic.permissions = 0777;
    symbolic.linkTarget = "../target file";
    EXPECT_EQ(line(symbolic), "lrwxrwxrwx 1 user group 0 2024-01-01 12:00 lib/link -> ../target file\r\n");

    ListedMember hard = member('h', "b");
    // The newline must come out as the two characters \n, or the entry would break into two lines.
    hard.linkTarget = "a\nb";
    EXPECT_EQ(line(hard), "hrw-r--r-- 1 user group 0 2024-01-01 12:00 b link to a\\nb\r\n");

    ListedMember device = member('c', "dev/null");
    device.permissions = 0666;
    device.deviceMajor = 1;
    device.deviceMinor = 3;
    EXPECT_EQ(line(device), "crw-rw-rw- 1 user group 1,3 2024-01-01 12:00 dev/null\r\n");
}

TEST_F(CatalogueWriterTest, ModeWords)
{
    // The special bits share the place of an execute bit: small s or t when that execute bit is
    // set, capital when it is not. So 04755 gives "rws" for the owner, but 04644 gives "rwS"; in
    // 01776 the others have 6, no execute, hence "T".
    const struct
    {
        char type;
        unsigned permissions;
        const char *word;
    } cases[] = {
        {'-', 0, "----------"},     {'-', 0777, "-rwxrwxrwx"},  {'-', 04755, "-rwsr-xr-x"},
        {'-', 04644, "-rwSr--r--"}, {'-', 02755, "-rwxr-sr-x"}, {'-', 02745, "-rwxr-Sr-x"},
        {'d', 01777, "drwxrwxrwt"}, {'d', 01776, "drwxrwxrwT"}, {'p', 0600, "prw-------"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(modeWord(c.type, c.permissions), c.word);
}

TEST_F(CatalogueWriterTest, NoWordHoldsASeparator)
{
    // A blank at the start of the name is escaped, since it would look like part of the separator,
    // while the blank inside stays, as the name is the last word. In the owner an inner blank is
    // escaped too, and an empty group becomes "?" to keep its place.
    ListedMember odd = member('-', " name with\ttab");
    odd.owner = "domain user";
    odd.group = "";
    EXPECT_EQ(line(odd), "-rw-r--r-- 1 domain\\040user ? 1234 2024-01-01 12:00 \\040name with\\ttab\r\n");
}

TEST_F(CatalogueWriterTest, TimesOutsideTheCalendarStayTwoWords)
{
    // 253402300799 is the last second of the year 9999. One second later the year would need five
    // digits, so the raw count of seconds stands in the date's place with "00:00" after it; both
    // ends of the 64-bit range take that form too.
    const struct
    {
        std::int64_t modified;
        const char *text;
    } cases[] = {
        {0, "1970-01-01 00:00"},
        {-1, "1969-12-31 23:59"},
        {253402300799, "9999-12-31 23:59"},
        {253402300800, "253402300800 00:00"},
        {INT64_MIN, "-9223372036854775808 00:00"},
        {INT64_MAX, "9223372036854775807 00:00"},
    };
    for (const auto &c : cases) {
        ListedMember dated = member('-', "f");
        dated.modified = c.modified;
        EXPECT_EQ(line(dated), std::string("-rw-r--r-- 1 user group 1234 ") + c.text + " f\r\n");
    }
}

} // namespace
