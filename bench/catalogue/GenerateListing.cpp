// kobrant_catalogue_generate ENTRIES CATALOGUE ARCHIVE
// Writes a generated archive's members twice: as a block-numbered catalogue file and as a tar archive
// of empty files that GNU tar lists.
#include "bench/catalogue/ListingGenerator.h"

#include <fstream>
#include <iostream>
#include <string>

int main(int argc, char **argv)
{
    if (argc != 4) {
        std::cerr << "usage: " << argv[0] << " ENTRIES CATALOGUE ARCHIVE\n";
        return 2;
    }
    const auto members = generateMembers(std::stoul(argv[1]));
    std::ofstream catalogue(argv[2], std::ios::binary);
    writeCatalogue(members, catalogue);
    std::ofstream archive(argv[3], std::ios::binary);
    writeTarArchive(members, archive);
    catalogue.close();
    archive.close();
    if (!catalogue || !archive) {
        std::cerr << argv[0] << ": cannot write " << argv[2] << " or " << argv[3] << '\n';
        return 1;
    }
    return 0;
}
