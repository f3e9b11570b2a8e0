/*
 * Holds the listing that -t prints against three outside witnesses. Archives come from python
 * scripts run into a scratch directory. The first test parses the listing back and compares its
 * paths with what python's tarfile reads from the same archive. The second rewrites GNU tar's
 * verbose lines into catalogue form and compares whole lines. The third pairs our -R block numbers
 * with GNU tar's by position and, where they differ, looks into the archive's bytes. The parsed
 * catalogue is state shared by the whole process, so parsedPaths empties it on both sides of its
 * work.
 */
#include "tests/tools/tar/program/TarHarness.h"

#include "catalogue/Catalogue.h"
#include "catalogue/ListingParser.h"
#include "tests/catalogue/CatalogueListing.h"

#include <gtest/gtest.h>

#include <set>
#include <sstream>

namespace {

using namespace tarharness;
namespace fs = std::filesystem;

// Names that a catalogue must carry through unchanged, by the escapes or as they are.
const char *const pythonOddNames = R"PY(
fmt = sys.argv[2]
names = ['plain', 'with blank', ' leading', 'trailing ', 'new\nline', 'cr\rhere', 'tab\there', 'back\\slash',
         'vt\x0bff\x0cbs\x08bell\x07', 'del\x7f', 'caf\u00e9', 'raw\udcff', 'arrow -> not a link', '-dash']
if fmt != 'ustar':
    names.append('d' * 300)
with tarfile.open(sys.argv[1], 'w', format=FORMATS[fmt], encoding='utf-8', errors='surrogateescape') as t:
    member(t, 'top', kind=tarfile.DIRTYPE)
    for name in names:
        member(t, 'top/' + name, b'x', uname='domain user', gname='')
        member(t, 'top/dir ' + name, kind=tarfile.DIRTYPE)
        member(t, 'top/dir ' + name + '/inside', b'y')
    member(t, 'top/link', kind=tarfile.SYMTYPE, link='plain')
    member(t, 'top/hard', kind=tarfile.LNKTYPE, link='top/plain')
    member(t, 'implicit/parent/file', b'z')
    member(t, 'root-file', b'r')
)PY";

// The parser is handed no place to put its result: it fills the shared catalogue, which
// catalogueListing then reads out. As the paths go into a set, their order and a path listed twice
// do not show in the comparison.
std::set<std::string> parsedPaths(const std::string &listing)
{
    // Entries left by an earlier round would otherwise be counted among this listing's paths.
    clearCatalogue();
    std::istringstream in(listing);
    parseCatalogue(in);
    const std::vector<std::string> paths = catalogueListing();
    clearCatalogue();
    return {paths.begin(), paths.end()};
}

// What python's tarfile says the archive holds: its directories (and their parents), regular files and links.
std::set<std::string> expectedPaths(const fs::path &archive, ScratchDirectory &scratch)
{
    python(R"PY(
with tarfile.open(sys.argv[1], encoding='utf-8', errors='surrogateescape') as t, open(sys.argv[2], 'wb') as out:
    for m in t.getmembers():
        if m.isdir() or m.isreg() or m.issym() or m.islnk():
            out.write(m.name.encode('utf-8', 'surrogateescape') + (b'/' if m.isdir() else b'') + b'\0')
)PY",
           {archive.string(), (scratch / "expected").string()});
    std::set<std::string> paths;
    std::istringstream in(readFile(scratch / "expected"));
    std::string path;
    while (std::getline(in, path, '\0')) {
        paths.insert(path);
        // Adds the parents that have no member of their own: "implicit/parent/file" gives
        // "implicit/" and "implicit/parent/". A directory's closing slash ends the loop, as its
        // path is already in: in "top/dir plain/" the slash at 3 adds "top/", the one at 13 is the
        // last of 14 characters.
        for (std::size_t slash = path.find('/'); slash != std::string::npos && slash + 1 < path.size();
             slash = path.find('/', slash + 1))
            paths.insert(path.substr(0, slash + 1));
    }
    return paths;
}

TEST(Listing, CatalogueParserGetsBackEveryDirectoryAndFile)
{
    for (const char *format : {"gnu", "pax"}) {
        SCOPED_TRACE(format);
        ScratchDirectory scratch;
        const fs::path archive = scratch / "odd.tar";
        python(pythonOddNames, {archive.string(), format});
        const std::set<std::string> expected = expectedPaths(archive, scratch);
        // With -R each line starts with a block number, which the parser must step over and still
        // arrive at the same paths.
        for (const bool blockNumbers : {false, true}) {
            std::vector<std::string> arguments{"-t", "-f", archive.string()};
            if (blockNumbers)
                arguments.push_back("-R");
            const RunResult listing = tarExe(arguments);
            ASSERT_EQ(listing.code, 0) << listing.err;
            EXPECT_TRUE(allLinesEndInCrLf(listing.out));
            EXPECT_EQ(parsedPaths(listing.out), expected);
        }
    }
}

// GNU tar's verbose listing in the catalogue's words: "mode owner/group size date time name"
// becomes "mode 1 owner group size date time name".
std::vector<std::string> gnuListingAsCatalogue(const std::string &listing)
{
    std::vector<std::string> result;
    for (const std::string &text : lines(listing)) {
        std::size_t position = 0;
        // Takes the next word and leaves position at the blank behind it, or at the end of the
        // text. Runs of blanks, such as those that pad the size column, are skipped. A line must
        // have a word left, as substr throws otherwise.
        const auto word = [&] {
            const std::size_t start = text.find_first_not_of(' ', position);
            position = std::min(text.find(' ', start), text.size());
            return text.substr(start, position - start);
        };
        const std::string mode = word();
        const std::string owners = word();
        const std::string size = word();
        const std::string date = word();
        const std::string time = word();
        // Steps over one blank and takes the rest as it stands, so that blanks in a name like
        // "dir/file with blank" and a link's " -> target" survive.
        const std::string name = text.substr(std::min(position + 1, text.size()));
        // "alice/staff" is split at its first slash into "alice staff".
        const std::size_t slash = owners.find('/');
        result.push_back(mode + " 1 " + owners.substr(0, slash) + " " + owners.substr(slash + 1) + " " + size + " " +
                         date + " " + time + " " + name);
    }
    return result;
}

TEST(Listing, LinesSayWhatGnuTarSays)
{
    ScratchDirectory scratch;
    const fs::path archive = scratch / "kinds.tar";
    python(R"PY(
with tarfile.open(sys.argv[1], 'w', format=tarfile.PAX_FORMAT) as t:
    member(t, 'dir', kind=tarfile.DIRTYPE, mode=0o755, mtime=1704067200)
    member(t, 'dir/file with blank', b'12345', mode=0o640, uname='alice', gname='staff')
    member(t, 'dir/ids', b'', uid=1234, gid=5678, uname='', gname='')
    member(t, 'dir/new\nline\tand\\back', b'x')
    member(t, 'dir/caf\u00e9', b'utf-8')
    member(t, 'dir/setuid', b'#!', mode=0o4755)
    member(t, 'dir/sticky', kind=tarfile.DIRTYPE, mode=0o1777)
    member(t, 'dir/link', kind=tarfile.SYMTYPE, link='file with blank', mode=0o777)
    member(t, 'dir/hard', kind=tarfile.LNKTYPE, link='dir/ids')
    member(t, 'dir/fifo', kind=tarfile.FIFOTYPE, mode=0o600)
    ti = tarfile.TarInfo('dir/null'); ti.type = tarfile.CHRTYPE; ti.devmajor = 1; ti.devminor = 3; ti.mode = 0o666
    t.addfile(ti)
    member(t, 'dir/old', b'', mtime=0)
    member(t, 'dir/big', b'', mtime=4102444800)
)PY",
           {archive.string()});
    // Both programs get the same zone and locale: the zone decides the printed times, and in a
    // UTF-8 locale GNU tar prints the name with an accent as it is instead of in octal escapes.
    const std::vector<std::pair<std::string, std::string>> utc{{"TZ", "UTC"}, {"LC_ALL", "C.UTF-8"}};
    RunOptions options;
    options.environment = utc;
    const RunResult ours = tarExe({"-t", "-f", archive.string()}, options);
    const RunResult gnu = run({"tar", "-tv", "-f", archive.string()}, options);
    ASSERT_EQ(gnu.code, 0) << gnu.err;
    EXPECT_EQ(ours.code, 0) << ours.err;
    EXPECT_EQ(lines(ours.out), gnuListingAsCatalogue(gnu.out));
}

// GNU tar's "block N:" numbers, the end-of-archive line left out.
std::vector<std::uint64_t> gnuBlocks(const fs::path &archive)
{
    const RunResult gnu = run({"tar", "-tvR", "-f", archive.string()});
    std::vector<std::uint64_t> blocks;
    for (const std::string &line : lines(gnu.out))
        if (line.find("** Block of NULs **") == std::string::npos)
            blocks.push_back(std::stoull(line.substr(6)));
    return blocks;
}

// Reads the number behind "blk " on each line, in the archive's order, to be paired with gnuBlocks
// by index. The checks are EXPECT, because the ASSERT macros cannot stand in a function that
// returns a value.
std::vector<std::uint64_t> ourBlocks(const fs::path &archive)
{
    const RunResult ours = tarExe({"-t", "-R", "-f", archive.string()});
    EXPECT_EQ(ours.code, 0) << ours.err;
    std::vector<std::uint64_t> blocks;
    for (const std::string &line : lines(ours.out)) {
        EXPECT_EQ(line.substr(0, 4), "blk ");
        blocks.push_back(std::stoull(line.substr(4)));
    }
    return blocks;
}

TEST(Listing, BlockNumbersPointAtEachMembersFirstHeader)
{
    for (const char *format : {"ustar", "gnu", "pax"}) {
        SCOPED_TRACE(format);
        ScratchDirectory scratch;
        const fs::path archive = scratch / "odd.tar";
        python(pythonOddNames, {archive.string(), format});
        const std::vector<std::uint64_t> ours = ourBlocks(archive);
        const std::vector<std::uint64_t> gnu = gnuBlocks(archive);
        // The loop below indexes both lists with one counter, so a difference in length has to end
        // the test here.
        ASSERT_EQ(ours.size(), gnu.size());
        const std::string bytes = readFile(archive);
        for (std::size_t i = 0; i < ours.size(); ++i) {
            // GNU tar numbers a member with a GNU long-name header by that header, but a pax member by its
            // ustar header behind the extended one; a seek needs the extended header, where ours points.
            if (ours[i] == gnu[i])
                continue;
            EXPECT_LT(ours[i], gnu[i]);
            // A block is 512 bytes and the type flag stands at byte 156 of a header, where 'x'
            // marks a pax extended header. For block 3 the byte looked at is 3 * 512 + 156 = 1692.
            EXPECT_EQ(bytes.at(ours[i] * 512 + 156), 'x') << "member " << i;
        }
    }
}

} // namespace
