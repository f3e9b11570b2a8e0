#include "platform/HelpTable.h"

#include <gtest/gtest.h>

namespace {

TEST(HelpTable, ReadsWindowsAndTheirPages)
{
    const HelpTable table = parseHelpTable("# comment\n"
                                           "100\tmain.html\n"
                                           "\n"
                                           "200\toptions.html#switches\r\n"
                                           "300\tpages/browser.html");
    EXPECT_EQ(table, (HelpTable{{100, "main.html"}, {200, "options.html#switches"}, {300, "pages/browser.html"}}));
}

TEST(HelpTable, SkipsEveryLineThatIsNotAnEntry)
{
    const char *const lines[] = {
        "100 main.html",            // no tab
        "100\t",                    // no page
        "\tmain.html",              // no number
        "0\tmain.html",             // not a window
        "65536\tmain.html",         // too large
        "-1\tmain.html",            // signed
        " 100\tmain.html",          // blank in the number
        "1e2\tmain.html",           // not decimal digits
        "100\t/etc/passwd",         // absolute
        "100\t../kobrant/x.html",   // leaves the library
        "100\ta/./b.html",          // "." component
        "100\ta//b.html",           // empty component
        "100\thttps://example.org", // a URL
        "100\tmain.html ",          // trailing blank
        "100\tmain.html#",          // empty anchor
        "100\tmain.html#a#b",       // two anchors
        "100\tmain.html\t1",        // a second field
        "100\tma\xc3\xafn.html",    // not a plain name
    };
    for (const char *line : lines) {
        EXPECT_TRUE(parseHelpTable(QByteArray(line)).isEmpty()) << line;
    }
    EXPECT_TRUE(parseHelpTable(QByteArray("100\tmain\0.html", 15)).isEmpty()) << "a zero byte";
    EXPECT_TRUE(parseHelpTable(QByteArray("\xff\xfe\x00\x01garbage\n\n\t\t\n", 16)).isEmpty());
}

TEST(HelpTable, TheFirstEntryForAWindowHolds)
{
    EXPECT_EQ(parseHelpTable("100\tmain.html\n100\tother.html\n"), (HelpTable{{100, "main.html"}}));
    EXPECT_EQ(parseHelpTable("65535\tlast.html\n1\tfirst.html"), (HelpTable{{65535, "last.html"}, {1, "first.html"}}));
}

} // namespace
