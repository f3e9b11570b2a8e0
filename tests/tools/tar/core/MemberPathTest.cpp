/*
 * Checks the helpers that take member names apart: removing leading slashes, finding ".."
 * components and splitting a path.
 */
#include "tools/tar/core/MemberPath.h"

#include <gtest/gtest.h>

namespace {

TEST(MemberPath, LeadingSlashes)
{
    const struct
    {
        std::string name;
        std::string stripped;
        bool had;
    } cases[] = {{"/etc/passwd", "etc/passwd", true}, {"///x", "x", true}, {"/", "", true}, {"a/b", "a/b", false}};
    for (const auto &c : cases) {
        std::string name = c.name;
        // The name is changed in place and the result tells whether a slash was removed; "/"
        // becomes empty and still gives true.
        EXPECT_EQ(stripLeadingSlashes(name), c.had);
        EXPECT_EQ(name, c.stripped);
    }
}

TEST(MemberPath, DotDotComponents)
{
    // Only a whole component of two dots counts, wherever it stands.
    for (const char *name : {"..", "../x", "a/../b", "a/..", "a//../b"})
        EXPECT_TRUE(hasDotDotComponent(name)) << name;
    for (const char *name : {"a..b", "...", "..a/b", "a/b..", "./x", ""})
        EXPECT_FALSE(hasDotDotComponent(name)) << name;
}

TEST(MemberPath, Components)
{
    // Empty and "." components are dropped, so "./" has none.
    EXPECT_EQ(pathComponents("./a//b/./c/"), (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_TRUE(pathComponents("./").empty());
}

} // namespace
