/*
 * Checks that an entry added with a title and a process number is found by that number, and that
 * removing it ends the lookups by number and by handle.
 */
#include "platform/system/WindowList.h"

#include <gtest/gtest.h>

#include <cerrno>

namespace {

TEST(WindowListTest, EntriesAreFoundByProcessUntilRemoved)
{
    const SwitchHandle own = addWindowListEntry("Kobrant", 0);
    const SwitchHandle child = addWindowListEntry("Kobrant - tar", 4242);
    EXPECT_NE(own, noSwitchEntry);
    EXPECT_NE(child, noSwitchEntry);
    EXPECT_NE(own, child);

    EXPECT_EQ(queryWindowListEntry(4242), child);
    EXPECT_EQ(queryWindowListEntry(0), own);
    EXPECT_EQ(windowListTitle(child), "Kobrant - tar");

    EXPECT_EQ(removeWindowListEntry(child).error, 0);
    EXPECT_EQ(queryWindowListEntry(4242), noSwitchEntry);
    // A handle whose entry is gone gives an empty title.
    EXPECT_EQ(windowListTitle(child), "");
    EXPECT_EQ(queryWindowListEntry(0), own);
}

TEST(WindowListTest, RemovingWhatIsNotThereFails)
{
    EXPECT_EQ(removeWindowListEntry(noSwitchEntry).error, ENOENT);
    const SwitchHandle entry = addWindowListEntry("Kobrant", 0);
    ASSERT_EQ(removeWindowListEntry(entry).error, 0);
    // A handle is used up by its removal, so the second attempt fails just as the null handle
    // does.
    EXPECT_EQ(removeWindowListEntry(entry).error, ENOENT);
}

TEST(WindowListTest, AProcessWithoutEntryHasNone)
{
    EXPECT_EQ(queryWindowListEntry(31337), noSwitchEntry);
}

} // namespace
