/*
 * Works out the list of recent catalogues and the texts of its entries. The list functions leave
 * the list they are given as it is and return a new one. The two texts differ only in whether
 * withArchive gets the file name or the full path.
 */
#include "browser/RecentCatalogues.h"

#include <algorithm>
#include <filesystem>

std::vector<RecentCatalogue> withRecentCatalogue(const std::vector<RecentCatalogue> &recent,
                                                 const RecentCatalogue &loaded)
{
    // Starting with the new entry lets its archive take the place of the one in an older entry of
    // the same catalogue.
    std::vector<RecentCatalogue> list{loaded};
    for (const RecentCatalogue &entry : recent) {
        // With ten other catalogues in the list, the first nine follow the new one and the tenth
        // is dropped.
        if (list.size() == mostRecentCatalogues)
            break;
        if (entry.catalogue != loaded.catalogue)
            list.push_back(entry);
    }
    return list;
}

std::vector<RecentCatalogue> withoutRecentCatalogue(const std::vector<RecentCatalogue> &recent,
                                                    const std::string &catalogue)
{
    std::vector<RecentCatalogue> list = recent;
    std::erase_if(list, [&catalogue](const RecentCatalogue &entry) { return entry.catalogue == catalogue; });
    return list;
}

namespace {

QString withArchive(const std::string &catalogue, const std::string &archive, const QString &template_)
{
    const QString shown = QString::fromLocal8Bit(catalogue);
    // Both texts go in with one call, so that a "%2" within the catalogue's path stays as it is
    // and is not replaced by the archive.
    return archive.empty() ? shown : template_.arg(shown, QString::fromLocal8Bit(archive));
}

} // namespace

QString recentCatalogueText(const RecentCatalogue &entry, const QString &template_)
{
    return withArchive(std::filesystem::path(entry.catalogue).filename().string(), entry.archive, template_);
}

QString recentCatalogueToolTip(const RecentCatalogue &entry, const QString &template_)
{
    return withArchive(entry.catalogue, entry.archive, template_);
}
