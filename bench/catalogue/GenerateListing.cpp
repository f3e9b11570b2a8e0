// kobrant_catalogue_generate [--bulk-files N] [--tag COUNT TEXT]... ENTRIES CATALOGUE [ARCHIVE]
// Writes a generated archive's members as a block-numbered catalogue file and, when ARCHIVE is
// given, as a tar archive of empty files that GNU tar lists. --tag appends TEXT (which must hold
// "=") to COUNT files spread over the tree, so that a search for it finds exactly those;
// --bulk-files adds a top-level folder "bulk/" of N files. ENTRIES counts every member.
#include "bench/catalogue/ListingGenerator.h"

#include <algorithm>
#include <fstream>
#include <iostream>
#include <string>
#include <utility>
#include <vector>

int main(int argc, char **argv)
{
    std::size_t bulkFiles = 0;
    std::vector<std::pair<std::size_t, std::string>> tags;
    std::vector<std::string> positional;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if (argument == "--bulk-files" && i + 1 < argc) {
            bulkFiles = std::stoul(argv[++i]);
        } else if (argument == "--tag" && i + 2 < argc) {
            tags.emplace_back(std::stoul(argv[i + 1]), argv[i + 2]);
            i += 2;
        } else {
            positional.push_back(argument);
        }
    }
    const bool badTag = std::any_of(tags.begin(), tags.end(),
                                    [](const auto &tag) { return tag.second.find('=') == std::string::npos; });
    const std::size_t entries = positional.empty() ? 0 : std::stoul(positional[0]);
    if (positional.size() < 2 || positional.size() > 3 || badTag || entries < bulkFiles + 1) {
        std::cerr << "usage: " << argv[0]
                  << " [--bulk-files N] [--tag COUNT TEXT-WITH-=]... ENTRIES CATALOGUE [ARCHIVE]\n";
        return 2;
    }
    auto members = generateMembers(entries - (bulkFiles > 0 ? bulkFiles + 1 : 0));
    for (const auto &[count, text] : tags)
        tagSpreadFiles(members, count, text);
    if (bulkFiles > 0)
        appendBulkFolder(members, "bulk/", bulkFiles);
    std::ofstream catalogue(positional[1], std::ios::binary);
    writeCatalogue(members, catalogue);
    catalogue.close();
    bool written = static_cast<bool>(catalogue);
    if (positional.size() == 3) {
        std::ofstream archive(positional[2], std::ios::binary);
        writeTarArchive(members, archive);
        archive.close();
        written = written && archive;
    }
    if (!written) {
        std::cerr << argv[0] << ": cannot write " << positional[1]
                  << (positional.size() == 3 ? " or " + positional[2] : "") << '\n';
        return 1;
    }
    return 0;
}
