/*
 * Checks the list of recently loaded catalogues, which runs from newest to oldest, and the texts
 * its entries get in a menu. Adding and removing return a new list, so each result is compared
 * whole, order included.
 */
#include "browser/RecentCatalogues.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Both ends count: numbered(1, 3) gives /c1.dir, /c2.dir and /c3.dir, all with the same archive.
std::vector<RecentCatalogue> numbered(int first, int last)
{
    std::vector<RecentCatalogue> list;
    for (int number = first; number <= last; ++number)
        list.push_back({"/c" + std::to_string(number) + ".dir", "/dev/nst0"});
    return list;
}

TEST(RecentCatalogues, TheLoadComesFirstOnceAndTheOldestGoPastTen)
{
    struct Case
    {
        const char *name;
        std::vector<RecentCatalogue> before;
        RecentCatalogue loaded;
        std::vector<RecentCatalogue> expected;
    };
    // Entries are matched by catalogue path alone. Loading /c3.dir with another archive gives c3,
    // c1, c2, c4, c5: still five entries, and the old archive is gone.
    const RecentCatalogue again{"/c3.dir", "/srv/new.tar"};
    std::vector<RecentCatalogue> folded{again};
    for (const RecentCatalogue &entry : numbered(1, 5))
        if (entry.catalogue != again.catalogue)
            folded.push_back(entry);
    // The new entry and c1 to c9 make ten, so c10, the last of the full list, drops out.
    std::vector<RecentCatalogue> full{{"/new.dir", ""}};
    for (const RecentCatalogue &entry : numbered(1, 9))
        full.push_back(entry);
    const Case cases[] = {
        {"IntoAnEmptyList", {}, {"/a.dir", ""}, {{"/a.dir", ""}}},
        {"ACatalogueLoadedAgainMovesUpWithItsNewArchive", numbered(1, 5), again, folded},
        {"PastTenTheOldestGoes", numbered(1, 10), {"/new.dir", ""}, full},
    };
    for (const Case &c : cases)
        EXPECT_EQ(withRecentCatalogue(c.before, c.loaded), c.expected) << c.name;
    EXPECT_EQ(withoutRecentCatalogue(numbered(1, 3), "/c2.dir"),
              (std::vector<RecentCatalogue>{numbered(1, 1)[0], numbered(3, 3)[0]}));
}

TEST(RecentCatalogues, TheMenuShowsTheNameAndTheToolTipThePath)
{
    const QString entry = QStringLiteral("%1 — %2");
    EXPECT_EQ(recentCatalogueText({"/backup/home.dir", "/dev/nst0"}, entry), QStringLiteral("home.dir — /dev/nst0"));
    EXPECT_EQ(recentCatalogueToolTip({"/backup/home.dir", "/dev/nst0"}, entry),
              QStringLiteral("/backup/home.dir — /dev/nst0"));
    // Without an archive the pattern is not used at all, so no dash is left hanging after the
    // name.
    EXPECT_EQ(recentCatalogueText({"/backup/home.dir", ""}, entry), QStringLiteral("home.dir")) << "no archive named";
}

} // namespace
