/*
 * Builds a pseudo-random archive tree in memory and writes it as a catalogue listing or as a tar
 * stream. The member vector is the shared state: generateMembers fills it with each directory
 * ahead of its contents, tagging and the bulk folder may change it, and the two writers only read
 * it. Both formats rest on blocksOf, so the listing's block numbers match positions in the archive
 * only if both writers get the same, finished vector.
 */
#include "bench/catalogue/ListingGenerator.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <random>
#include <set>

namespace {

constexpr std::size_t blockSize = 512;
// Top-level directories have depth 1 and those at depth 10 get no subdirectories, so generated
// paths nest at most ten directories.
constexpr std::size_t maxDepth = 10;

// One random engine serves names and counts alike, so adding, removing or reordering a single draw
// changes everything generated after it for the same seed.
class NameMaker
{
public:
    explicit NameMaker(std::uint32_t seed) : random(seed) {}

    std::string directoryName() { return decorate(word(2, 12)); }

    std::string fileName()
    {
        static const std::array<const char *, 16> extensions = {".c",   ".h",    ".cpp", ".hpp",   ".txt", ".py",
                                                                ".js",  ".html", ".png", ".o",     ".md",  ".json",
                                                                ".xml", ".sh",   "",     ".tar.gz"};
        std::string name = decorate(word(3, 16));
        return name + extensions[pick(extensions.size())];
    }

    // The distribution includes both ends, hence bound - 1. A bound of 0 would wrap around to the
    // largest size, so callers must pass at least 1.
    std::size_t pick(std::size_t bound) { return std::uniform_int_distribution<std::size_t>(0, bound - 1)(random); }

    std::mt19937 random;

private:
    std::string word(std::size_t shortest, std::size_t longest)
    {
        // Taking the smaller of two draws favours the front of these 28 characters: the first
        // comes up in 55 of 784 cases, the last in 1 of 784. There is no '=' here, which
        // tagSpreadFiles relies on.
        static const char letters[] = "etaoinshrdlucmfwypvbgkqjxz_-";
        std::size_t length = shortest + pick(longest - shortest + 1);
        std::string result;
        while (length-- > 0)
            result += letters[std::min(pick(sizeof letters - 1), pick(sizeof letters - 1))];
        return result;
    }

    std::string decorate(std::string name)
    {
        // One name in five is altered. Words have at least two letters, so name[0] exists and the
        // split in case 3 leaves text on both sides of the space: "files" becomes "fi les".
        switch (pick(20)) {
        case 0:
            name[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(name[0])));
            break;
        case 1:
            std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::toupper(c); });
            break;
        case 2:
            name += std::to_string(pick(100));
            break;
        case 3:
            name = name.substr(0, name.size() / 2) + ' ' + name.substr(name.size() / 2);
            break;
        default:
            break;
        }
        return name;
    }
};

struct Directory
{
    // Ends in a slash, since childrenOf appends child names directly to it.
    std::string path;
    std::size_t depth;
};

std::string folded(const std::string &name)
{
    std::string key = name;
    std::transform(key.begin(), key.end(), key.begin(), [](unsigned char c) { return std::toupper(c); });
    return key;
}

// Children of one directory: unique names (ignoring case), sorted by bytes, directories marked.
std::vector<GeneratedMember> childrenOf(const Directory &directory, NameMaker &names, std::size_t budget)
{
    // Normally 1 to 24 files; about one directory in a thousand gets 1000 to 9999 more.
    std::size_t files = 1 + names.pick(24);
    if (names.pick(1000) == 0)
        files += 1000 + names.pick(9000);
    std::size_t subdirectories = 0;
    if (directory.depth < maxDepth)
        subdirectories = names.pick(directory.depth < 4 ? 8 : 3);
    std::set<std::string> taken;
    std::vector<GeneratedMember> children;
    auto add = [&](std::string name, bool isDirectory) {
        // A name already taken grows by random digits until its folded form is free. Files and
        // directories share the set, so they cannot clash with each other either.
        while (!taken.insert(folded(name)).second)
            name += std::to_string(names.pick(10));
        children.push_back({directory.path + name + (isDirectory ? "/" : ""), isDirectory});
    };
    // Subdirectories use up the budget before files do. The budget is the room left in the whole
    // listing, so no surplus children are made.
    for (std::size_t i = 0; i < subdirectories && children.size() < budget; ++i)
        add(names.directoryName(), true);
    for (std::size_t i = 0; i < files && children.size() < budget; ++i)
        add(names.fileName(), false);
    // The slash of a directory takes part in the comparison: "lib.c" sorts before "lib/", because
    // '.' is the smaller byte.
    std::sort(children.begin(), children.end(),
              [](const GeneratedMember &a, const GeneratedMember &b) { return a.path < b.path; });
    return children;
}

// Here count is the wanted total size of members, not the number to add. It must not be below the
// current size, or the subtraction for the budget would wrap around.
void appendTree(const Directory &directory, NameMaker &names, std::size_t count, std::vector<GeneratedMember> &members)
{
    // Each directory is expanded right after its own member, so that its subtree follows it.
    struct Pending
    {
        std::vector<GeneratedMember> children;
        std::size_t next;
        std::size_t depth;
    };
    std::vector<Pending> stack;
    stack.push_back({childrenOf(directory, names, count - members.size()), 0, directory.depth});
    while (!stack.empty() && members.size() < count) {
        Pending &top = stack.back();
        if (top.next == top.children.size()) {
            stack.pop_back();
            continue;
        }
        // Copied along with the depth, because the push_back below may reallocate the stack and
        // leave top dangling.
        const GeneratedMember member = top.children[top.next++];
        const std::size_t depth = top.depth + 1;
        members.push_back(member);
        if (member.isDirectory && members.size() < count)
            stack.push_back({childrenOf({member.path, depth}, names, count - members.size()), 0, depth});
    }
}

void writeOctal(char *field, std::size_t width, std::uint64_t value)
{
    // Fills the field with width - 1 zero-padded digits and a terminating zero byte: 0644 in a
    // field of 8 becomes "0000644".
    std::snprintf(field, width, "%0*llo", static_cast<int>(width - 1), static_cast<unsigned long long>(value));
}

void writeHeader(std::ostream &out, const std::string &name, char type, std::uint64_t size)
{
    std::array<char, blockSize> header{};
    // Longer names are cut here; writeTarArchive puts the full path in a preceding long-name
    // record. A name of exactly 100 bytes fills the field without a terminator, which tar permits.
    std::memcpy(header.data(), name.data(), std::min<std::size_t>(name.size(), 100));
    writeOctal(&header[100], 8, type == '5' ? 0755 : 0644);
    writeOctal(&header[108], 8, 1000);
    writeOctal(&header[116], 8, 1000);
    writeOctal(&header[124], 12, size);
    writeOctal(&header[136], 12, 1704110400); // 2024-01-01 12:00 UTC
    header[156] = type;
    std::memcpy(&header[257], "ustar  ", 8);
    std::memcpy(&header[265], "user", 4);
    std::memcpy(&header[297], "group", 5);
    // Tar defines the checksum with its own field read as spaces, so this must follow all other
    // fields and precede the sum.
    std::memset(&header[148], ' ', 8);
    unsigned sum = 0;
    for (char c : header)
        sum += static_cast<unsigned char>(c);
    std::snprintf(&header[148], 8, "%06o", sum);
    header[155] = ' ';
    out.write(header.data(), blockSize);
}

// The number of 512-byte blocks that a member takes in the archive: a long-name header with its data
// for paths over 100 bytes, then the member's own header. The files are empty.
std::size_t blocksOf(const GeneratedMember &member)
{
    // The path is stored with its zero byte, so the data takes (size + 1) / 512 blocks rounded up.
    // A path of 150 bytes gives 3 blocks in all, one of 512 bytes gives 4. The limit of 100 must
    // stay equal to the one in writeTarArchive.
    return member.path.size() > 100 ? 2 + (member.path.size() + blockSize) / blockSize : 1;
}

} // namespace

std::vector<GeneratedMember> generateMembers(std::size_t count, std::uint32_t seed)
{
    NameMaker names(seed);
    std::vector<GeneratedMember> members;
    members.reserve(count);
    for (const char *file : {"Makefile", "README", "configure", "install.sh"}) {
        if (members.size() < count)
            members.push_back({file, false});
    }
    // Top-level directories follow until the count is reached, each with its whole subtree.
    std::set<std::string> taken;
    while (members.size() < count) {
        std::string name = names.directoryName();
        while (!taken.insert(folded(name)).second)
            name += std::to_string(names.pick(10));
        members.push_back({name + "/", true});
        appendTree({name + "/", 1}, names, count, members);
    }
    return members;
}

void tagSpreadFiles(std::vector<GeneratedMember> &members, std::size_t count, const std::string &tag)
{
    std::vector<std::size_t> untagged;
    for (std::size_t i = 0; i < members.size(); ++i) {
        const std::string &path = members[i].path;
        // An '=' marks a file tagged by an earlier call, so several tags land on different files,
        // provided each tag contains that character.
        if (!members[i].isDirectory && path.find('=') == std::string::npos)
            untagged.push_back(i);
    }
    count = std::min(count, untagged.size());
    // Even spacing over the untagged files: 4 tags over 10 files pick 0, 2, 5 and 7. As count is
    // capped at the number of files, no index repeats, and with count 0 the division is never
    // reached.
    for (std::size_t i = 0; i < count; ++i)
        members[untagged[i * untagged.size() / count]].path += tag;
}

void appendBulkFolder(std::vector<GeneratedMember> &members, const std::string &name, std::size_t files)
{
    // Adds files + 1 members, the folder included. The name must bring its own trailing slash.
    members.push_back({name, true});
    for (std::size_t i = 0; i < files; ++i)
        members.push_back({name + "file-" + std::to_string(i) + ".dat", false});
}

void writeCatalogue(const std::vector<GeneratedMember> &members, std::ostream &out)
{
    // The archive's files are empty, but the catalogue lists sizes and times as a real tree has them, so
    // that the parse reads numbers of every length: most files small, a few of many gigabytes.
    std::mt19937_64 random(11);
    std::size_t block = 0;
    char time[32];
    for (const GeneratedMember &member : members) {
        // Shifting by 24 to 63 leaves between 40 and 1 bits, so each bit length is equally likely
        // and sizes stay below 2^40.
        const unsigned shift = 24 + static_cast<unsigned>(random() % 40);
        const std::uint64_t size = member.isDirectory ? 0 : random() >> shift;
        // Days stop at 28, which makes the date valid in every month.
        std::snprintf(time, sizeof time, "20%02u-%02u-%02u %02u:%02u", static_cast<unsigned>(random() % 25),
                      static_cast<unsigned>(1 + random() % 12), static_cast<unsigned>(1 + random() % 28),
                      static_cast<unsigned>(random() % 24), static_cast<unsigned>(random() % 60));
        // The number is that of the member's first block, counted before its own blocks are added.
        // After three short paths, a 150-byte path is listed at block 3 and its successor at block
        // 6.
        out << "blk " << block << (member.isDirectory ? " drwxr-xr-x" : " -rw-r--r--") << " 1 user group " << size
            << ' ' << time << ' ' << member.path << "\r\n";
        block += blocksOf(member);
    }
}

void writeTarArchive(const std::vector<GeneratedMember> &members, std::ostream &out)
{
    std::size_t blocks = 0;
    static const std::array<char, blockSize> zeros{};
    for (const GeneratedMember &member : members) {
        if (member.path.size() > 100) {
            const std::size_t length = member.path.size() + 1;
            writeHeader(out, "././@LongLink", 'L', length);
            out.write(member.path.c_str(), static_cast<std::streamsize>(length));
            // The outer remainder avoids a whole extra block when the data already ends on a
            // boundary: length 151 is padded by 361 bytes, length 512 by none.
            out.write(zeros.data(), static_cast<std::streamsize>((blockSize - length % blockSize) % blockSize));
        }
        writeHeader(out, member.path, member.isDirectory ? '5' : '0', 0);
        blocks += blocksOf(member);
    }
    // Two zero blocks end the archive; zeros fill the last record of 20 blocks.
    const std::size_t end = (blocks + 2 + 19) / 20 * 20;
    // With 18 blocks written the end is 20, with 19 it is 40, since the two closing blocks no
    // longer fit in the first record.
    for (; blocks < end; ++blocks)
        out.write(zeros.data(), blockSize);
}
