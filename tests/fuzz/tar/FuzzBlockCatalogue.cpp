// The block-numbered catalogue reader on any bytes: what it accepts must be in ascending block
// order with a name for every member; and a line that the catalogue writer makes of any name must
// read back with that name among its candidates.
#include "tools/tar/core/BlockCatalogue.h"
#include "tools/tar/core/CatalogueWriter.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>

namespace {

void readAnything(const std::string &input)
{
    std::istringstream in(input);
    const BlockCatalogueResult result = readBlockCatalogue(in);
    if (!result.catalogue)
        return;
    const auto &members = result.catalogue->members;
    for (std::size_t i = 0; i < members.size(); ++i)
        if (members[i].names.empty() || (i > 0 && members[i].block <= members[i - 1].block))
            std::abort();
    if (!members.empty() && (!result.catalogue->last || result.catalogue->last->block != members.back().block))
        std::abort();
}

void writeAndReadBack(const std::string &input)
{
    if (input.size() < 9)
        return;
    ListedMember member;
    member.type = "-dlh"[static_cast<unsigned char>(input[0]) % 4];
    member.permissions = static_cast<unsigned char>(input[1]) * 16u;
    member.modified = static_cast<std::int64_t>(static_cast<unsigned char>(input[2])) << (input[3] & 63);
    member.owner = input.substr(4, 2);
    member.group = input.substr(6, 2);
    member.name = input.substr(9);
    member.linkTarget = "target";
    if (member.name.empty())
        return;
    const std::uint64_t block = static_cast<unsigned char>(input[8]);
    CatalogueWriter writer;
    std::string line;
    writer.appendLine(line, member, block);

    std::istringstream in(line);
    const BlockCatalogueResult result = readBlockCatalogue(in);
    if (!result.catalogue || result.catalogue->members.size() != 1)
        std::abort();
    const CatalogueMember &read = result.catalogue->members.front();
    std::string expected = member.name;
    if (member.type == 'd' && expected.back() != '/')
        expected.push_back('/');
    // A link's name may hold the link's separator itself: it must be one of the candidates.
    if (read.block != block || read.type != member.type ||
        std::find(read.names.begin(), read.names.end(), expected) == read.names.end())
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const std::string input(reinterpret_cast<const char *>(data), size);
    readAnything(input);
    writeAndReadBack(input);
    return 0;
}
