/*
 * Checks the texts shown for the sizes, names and times of entries. Sizes and times have a short
 * form and an exact one, and both are tried on the same value. The size and time tests first load
 * the resource library, whose language decides the wording and the number signs. That language
 * outlasts a single call, so a test that changes it has to set it back.
 */
#include "browser/EntryText.h"

#include "catalogue/WallClock.h"
#include "tests/support/TestApplication.h"

#include <gtest/gtest.h>

namespace {

TEST(EntryText, SizesReadAsPeopleReadThem)
{
    ASSERT_TRUE(loadBuiltResourceLibrary());
    struct Case
    {
        std::uint64_t size;
        const char *readable;
        const char *exact;
    };
    // The pairs of neighbours pin the rounding to one decimal: 1049 is still 1.0 KB and 1050 is
    // 1.1 KB. 999,949 stays at 999.9 KB, but 999,950 would round to 1000.0 KB and so moves up to
    // 1.0 MB. TB is the last unit, so the largest size has a long number before it instead of a
    // larger unit.
    const Case cases[] = {
        {0, "0 B", "0 bytes"},
        {1, "1 B", "1 byte"},
        {999, "999 B", "999 bytes"},
        {1000, "1.0 KB", "1,000 bytes"},
        {1049, "1.0 KB", "1,049 bytes"},
        {1050, "1.1 KB", "1,050 bytes"},
        {999'949, "999.9 KB", "999,949 bytes"},
        {999'950, "1.0 MB", "999,950 bytes"},
        {1'234'567, "1.2 MB", "1,234,567 bytes"},
        {1'200'000'000, "1.2 GB", "1,200,000,000 bytes"},
        {4'398'046'511'104, "4.4 TB", "4,398,046,511,104 bytes"},
        {largestSize, "18446744.1 TB", "18,446,744,073,709,551,614 bytes"},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(readableSize(c.size), QString::fromLatin1(c.readable)) << c.size;
        EXPECT_EQ(exactSize(c.size), QString::fromLatin1(c.exact)) << c.size;
    }
    // An unknown size leaves the short text empty, while the exact text says so in words.
    EXPECT_EQ(readableSize(unknownSize), QString());
    EXPECT_EQ(exactSize(unknownSize), QStringLiteral("Size unknown"));
}

// Names that look alike or not at all as UTF-8 text show with escapes, so that no two names of
// different bytes show the same; every other name shows as it is.
TEST(EntryText, NamesShowApartWithEscapesWhereTheirBytesWouldNot)
{
    struct Case
    {
        std::string name;
        const char *shown; // UTF-8
    };
    // A real backslash is doubled, otherwise a name holding the four characters \xe9 would look
    // like one holding the single byte e9. A valid U+FFFD shows as itself, which is why broken
    // bytes cannot be shown with that character. Spaces are escaped only at the ends, where they
    // would go unseen. Some literals are split because a hex escape in C++ takes in every hex
    // digit after it, such as the b after \x8b.
    const Case cases[] = {
        {"notes.txt", "notes.txt"},
        {"a b", "a b"},
        {"Gr\xc3\xbc\xc3\x9f Gott", "Grüß Gott"},
        {"\xd0\xbf\xd1\x80\xd0\xb8\xd0\xb2\xd0\xb5\xd1\x82", "привет"},
        {"\xe6\x97\xa5\xe6\x9c\xac", "日本"},
        {"\xf0\x9f\x93\x81 files", "📁 files"},
        {"caf\xe9", "caf\\xe9"},
        {"caf\xe8", "caf\\xe8"},
        {"caf\xef\xbf\xbd", "caf\xef\xbf\xbd"},
        {"caf\\xe9", "caf\\\\xe9"},
        {"back\\slash", "back\\\\slash"},
        {"line\rend", "line\\rend"},
        {"tab\there\nnew", "tab\\there\\nnew"},
        {"esc\x1b[31m", "esc\\033[31m"},
        {"del\x7f", "del\\?"},
        {"\xe2\x80\xae"
         "txt.exe",
         "\\u202etxt.exe"},
        {"a\xe2\x80\x8b"
         "b",
         "a\\u200bb"},
        {"no\xc2\xa0"
         "break",
         "no\\u00a0break"},
        {"c1\xc2\x85", "c1\\u0085"},
        {"private\xf3\xb0\x80\x80", "private\\U000f0000"},
        {" lead", "\\040lead"},
        {"trail ", "trail\\040"},
        {" ", "\\040"},
        // Overlong, surrogate, cut short, a stray continuation byte: each byte on its own.
        {"\xc0\xaf", "\\xc0\\xaf"},
        {"\xed\xa0\x80", "\\xed\\xa0\\x80"},
        {"\xe6\x97", "\\xe6\\x97"},
        {"\x80x", "\\x80x"},
        {"", ""},
    };
    for (const Case &c : cases)
        EXPECT_EQ(displayedName(c.name), QString::fromUtf8(c.shown)) << c.name;
}

// A text in German writes its numbers as German does, one in English as English does.
TEST(EntryText, NumbersAreWrittenAsTheLanguageOfTheTextsWritesThem)
{
    struct Case
    {
        const char *language;
        std::uint64_t size;
        const char *readable;
        const char *exact;
    };
    const Case cases[] = {
        {"", 1'234'567, "1.2 MB", "1,234,567 bytes"},
        {"de", 1'234'567, "1,2 MB", "1.234.567 Bytes"},
        {"de", 999, "999 B", "999 Bytes"},
        {"de", largestSize, "18446744,1 TB", "18.446.744.073.709.551.614 Bytes"},
    };
    for (const Case &c : cases) {
        // The language has to be in place before the sizes are formatted, so each case loads its
        // own; the empty name gives the English texts.
        ASSERT_TRUE(loadBuiltResourceLibrary(QString::fromLatin1(c.language)));
        EXPECT_EQ(readableSize(c.size), QString::fromUtf8(c.readable)) << c.language << " " << c.size;
        EXPECT_EQ(exactSize(c.size), QString::fromUtf8(c.exact)) << c.language << " " << c.size;
    }
    // Puts the default language back for the tests that run later in the same process.
    ASSERT_TRUE(loadBuiltResourceLibrary());
}

TEST(EntryText, TimesReadAsTheCatalogueListsThem)
{
    ASSERT_TRUE(loadBuiltResourceLibrary());
    struct Case
    {
        WallClockTime time;
        const char *text;
        const char *exact;
    };
    // The short text cuts the seconds off and does not round: 23:59:59 shows as 23:59. Years are
    // padded to four digits, so 812 becomes 0812, and 10000 takes five.
    const Case cases[] = {
        {{2024, 1, 1, 12, 0, 0}, "2024-01-01 12:00", "2024-01-01 12:00:00"},
        {{1969, 12, 31, 23, 59, 59}, "1969-12-31 23:59", "1969-12-31 23:59:59"},
        {{812, 6, 7, 8, 9, 10}, "0812-06-07 08:09", "0812-06-07 08:09:10"},
        {{10000, 1, 1, 0, 0, 0}, "10000-01-01 00:00", "10000-01-01 00:00:00"},
    };
    for (const Case &c : cases) {
        // Each time goes to seconds and comes back as text, so dates before 1970 are tried in both
        // directions.
        const WallClockSeconds seconds = toWallClockSeconds(c.time).value();
        EXPECT_EQ(modifiedText(seconds), QString::fromLatin1(c.text));
        EXPECT_EQ(exactModifiedText(seconds), QString::fromLatin1(c.exact));
    }
    EXPECT_EQ(modifiedText(unknownModified), QString());
    EXPECT_EQ(exactModifiedText(unknownModified), QStringLiteral("Time unknown"));
}

} // namespace
