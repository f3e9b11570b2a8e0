#pragma once

#include <QString>

#include <cstddef>
#include <string>
#include <vector>

// A catalogue loaded lately, with the archive that was named for it when it was loaded (empty
// for none). Paths are kept byte for byte.
struct RecentCatalogue
{
    std::string catalogue;
    std::string archive;

    bool operator==(const RecentCatalogue &) const = default;
};

// How many catalogues the Recent list keeps.
inline constexpr std::size_t mostRecentCatalogues = 10;

// `recent` with `loaded` first: an older entry of the same catalogue goes, and past
// mostRecentCatalogues the oldest.
std::vector<RecentCatalogue> withRecentCatalogue(const std::vector<RecentCatalogue> &recent,
                                                 const RecentCatalogue &loaded);
// `recent` without the entries of the catalogue file `catalogue`.
std::vector<RecentCatalogue> withoutRecentCatalogue(const std::vector<RecentCatalogue> &recent,
                                                    const std::string &catalogue);

// What the Recent menu shows of `entry`: the catalogue's file name and the archive. `template_`
// puts the two in place of %1 and %2 where there is an archive.
QString recentCatalogueText(const RecentCatalogue &entry, const QString &template_);
// The same with the catalogue's full path, for the tool tip.
QString recentCatalogueToolTip(const RecentCatalogue &entry, const QString &template_);
