#include "browser/EntryText.h"

#include "catalogue/WallClock.h"

#include <gtest/gtest.h>

namespace {

TEST(EntryText, SizesReadAsPeopleReadThem)
{
    struct Case
    {
        std::uint64_t size;
        const char *readable;
        const char *exact;
    };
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
    EXPECT_EQ(readableSize(unknownSize), QString());
    EXPECT_EQ(exactSize(unknownSize), QStringLiteral("Size unknown"));
}

TEST(EntryText, TimesReadAsTheCatalogueListsThem)
{
    struct Case
    {
        WallClockTime time;
        const char *text;
        const char *exact;
    };
    const Case cases[] = {
        {{2024, 1, 1, 12, 0, 0}, "2024-01-01 12:00", "2024-01-01 12:00:00"},
        {{1969, 12, 31, 23, 59, 59}, "1969-12-31 23:59", "1969-12-31 23:59:59"},
        {{812, 6, 7, 8, 9, 10}, "0812-06-07 08:09", "0812-06-07 08:09:10"},
        {{10000, 1, 1, 0, 0, 0}, "10000-01-01 00:00", "10000-01-01 00:00:00"},
    };
    for (const Case &c : cases) {
        const WallClockSeconds seconds = toWallClockSeconds(c.time).value();
        EXPECT_EQ(modifiedText(seconds), QString::fromLatin1(c.text));
        EXPECT_EQ(exactModifiedText(seconds), QString::fromLatin1(c.exact));
    }
    EXPECT_EQ(modifiedText(unknownModified), QString());
    EXPECT_EQ(exactModifiedText(unknownModified), QStringLiteral("Time unknown"));
}

} // namespace
