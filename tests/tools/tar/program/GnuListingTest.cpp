#include "tests/tools/tar/program/TarHarness.h"

#include <gtest/gtest.h>

#include <fstream>

namespace {

using namespace tarharness;
namespace fs = std::filesystem;

const std::string longPath = "top/" + std::string(60, 'd') + "/" + std::string(80, 'n');
// Directories that extraction makes on the way to the selected members, with times of their own.
const std::set<std::string> madeOnTheWay = {"top", "top/" + std::string(60, 'd')};

// A tree with the members that GNU tar numbers by another than their first header in some formats
// and listings: long names (a GNU long-name header, a pax header or, in ustar, a prefix), long link
// targets (a GNU long-link header or a pax header; ustar cannot hold them), names that GNU tar writes
// with escapes, and members that nothing selects: a filler of four megabytes, ten small files and
// names too long for a ustar header where a seek starts reading (the member before a selected one,
// and the last).
const char *const pythonTree = R"PY(
root, fmt = os.fsencode(sys.argv[1]), sys.argv[2]
long = b'top/' + b'd' * 60 + b'/' + b'n' * 80
def put(name, data):
    with open(os.path.join(root, name), 'wb') as f: f.write(data)
os.makedirs(os.path.join(root, long))
for name in [b'plain', b'sp ace', b'new\nline', b'back\\slash', 'caf\u00e9'.encode(), b'zlast']:
    put(b'top/' + name, name)
for i in range(10):
    put(b'top/u%02d' % i, b'unselected')
put(b'top/filler', bytes(range(256)) * 16384)
put(long + b'/f', b'long name')
os.symlink(b'../../plain', os.path.join(root, long + b'/sym'))
if fmt != 'ustar':
    # Names that ustar's fields cannot hold, just before a selected member and at the end.
    put(b'top/m' + b'q' * 119, b'unsplittable')
    put(b'top/z' + b'q' * 119, b'unsplittable')
    os.symlink(long[4:] + b'/f', os.path.join(root, b'top/longsym'))
    os.link(os.path.join(root, long + b'/f'), os.path.join(root, b'top/zhard'))
for dirpath, dirnames, filenames in os.walk(root):
    for name in dirnames + filenames:
        os.utime(os.path.join(dirpath, name), ns=(1600000000123456789, 1600000000123456789), follow_symlinks=False)
)PY";

// GNU tar's listings of the archive: made while it wrote it and made later, in two locales, which
// write names that are not ASCII as they are or in octal escapes.
struct Listing
{
    const char *label;
    const char *command; // run in the tree's folder with the archive's path after it
};

const Listing listings[] = {
    {"cvvR", "LC_ALL=C tar --sort=name --format=$FORMAT -cvvR top -f"},
    {"tvR C", "LC_ALL=C tar -tvR -f"},
    {"tvR UTF-8", "LC_ALL=C.UTF-8 tar -tvR -f"},
};

class GnuListing : public testing::TestWithParam<const char *>
{
protected:
    void SetUp() override
    {
        const fs::path tree = scratch.make("tree");
        python(pythonTree, {tree.string(), format()});
        archive = scratch / "a.tar";
        for (const Listing &listing : listings) {
            const fs::path path = scratch.make("listings") / listing.label;
            shell("FORMAT=" + format() + "; " + listing.command + " '" + archive.string() + "' > '" + path.string() +
                      "'",
                  tree);
            listingPaths.push_back(path);
        }
        std::string list = "top/back\\\\slash\ntop/caf\xc3\xa9\ntop/new\\nline\n" + longPath + "\n";
        if (format() != "ustar")
            list += "top/longsym\ntop/zhard\n";
        writeFile(scratch / "list", list);
    }

    std::string format() const { return GetParam(); }

    RunResult runIn(const std::string &directory, const std::vector<std::string> &options)
    {
        std::vector<std::string> arguments = options;
        arguments.insert(arguments.end(), {"-f", archive.string(), "-T", (scratch / "list").string()});
        return tarExe(arguments, inDirectory(scratch.make(directory)));
    }

    // Runs the options with each listing and reading the archive through, and expects the same
    // output, messages, result and tree from all; with `message`, the listing does not serve and says
    // so first.
    void expectSameAsReadingThrough(const std::string &label, const std::vector<std::string> &options,
                                    const std::string &message = "")
    {
        std::vector<std::string> readingThrough = options;
        readingThrough.push_back("--buffered");
        const RunResult read = runIn(label + "/read through", readingThrough);
        for (const fs::path &listing : listingPaths) {
            SCOPED_TRACE(listing.filename().string());
            std::vector<std::string> seeking = options;
            seeking.push_back("-D" + listing.string());
            const RunResult sought = runIn(label + "/" + listing.filename().string(), seeking);
            EXPECT_EQ(sought.code, read.code) << sought.err;
            EXPECT_EQ(sought.out, read.out);
            std::string messages = sought.err;
            if (!message.empty()) {
                const std::string fallback = "TAR.EXE: " + listing.string() + ": " + message;
                EXPECT_EQ(messages.substr(0, fallback.size()), fallback);
                messages.erase(0, messages.find("\r\n") + 2);
            }
            EXPECT_EQ(messages, read.err);
            EXPECT_EQ(differences(snapshot(scratch / label / "read through", madeOnTheWay),
                                  snapshot(scratch / label / listing.filename(), madeOnTheWay)),
                      "");
        }
    }

    // Overwrites the checksum of the header at the block that TAR.EXE's own listing gives the member.
    void damageHeaderOf(const std::string &name)
    {
        const std::string own = tarExe({"-t", "-R", "-f", archive.string()}).out;
        const std::size_t line = own.find(" " + name + "\r\n");
        ASSERT_NE(line, std::string::npos);
        const std::size_t block = std::stoull(own.substr(own.rfind("blk ", line) + 4));
        std::fstream bytes(archive, std::ios::in | std::ios::out | std::ios::binary);
        bytes.seekp(static_cast<std::streamoff>(block * 512 + 148));
        bytes.write("XXXXXXXX", 8);
    }

    ScratchDirectory scratch;
    fs::path archive;
    std::vector<fs::path> listingPaths;
};

TEST_P(GnuListing, SeekingExtractsAndComparesAsReadingThrough)
{
    expectSameAsReadingThrough("extract", {"-v", "-p", "-x"});
    const RunResult extracted = runIn("compared", {"-p", "-x"});
    ASSERT_EQ(extracted.code, 0) << extracted.err;
    shell("echo changed >> 'top/caf\xc3\xa9' && rm -f top/zhard", scratch / "compared");
    for (const fs::path &listing : listingPaths) {
        SCOPED_TRACE(listing.filename().string());
        const std::vector<std::string> compare{"-d", "-f", archive.string(), "-T", (scratch / "list").string()};
        std::vector<std::string> seeking = compare;
        seeking.push_back("-D" + listing.string());
        const RunResult read = tarExe(compare, inDirectory(scratch / "compared"));
        const RunResult sought = tarExe(seeking, inDirectory(scratch / "compared"));
        EXPECT_EQ(read.code, 1);
        EXPECT_EQ(sought.code, read.code);
        EXPECT_EQ(sought.out, read.out);
        EXPECT_EQ(sought.err, read.err);
    }
}

TEST_P(GnuListing, SeekingReadsOnlyNearTheSelection)
{
    // A damaged header far from every selected member: reading through stumbles on it, a seek never
    // reads it.
    damageHeaderOf("top/u05");
    ASSERT_EQ(runIn("read through", {"-x", "--buffered"}).code, 2);
    for (const fs::path &listing : listingPaths) {
        SCOPED_TRACE(listing.filename().string());
        const RunResult sought = runIn(listing.filename().string(), {"-x", "-D" + listing.string()});
        EXPECT_EQ(sought.code, 0) << sought.err;
        EXPECT_EQ(readFile(scratch / listing.filename() / "top" / "caf\xc3\xa9"), "caf\xc3\xa9");
    }
}

TEST_P(GnuListing, StaleListingIsNotTrusted)
{
    // Another member of the same size before the selection: every later block number is off by one
    // member, and the names no longer meet their blocks.
    shell("printf 'new member' > top/aaa && tar --format=" + format() +
              " -cf rewritten.tar top/aaa && tar -Af rewritten.tar '" + archive.string() + "' && mv rewritten.tar '" +
              archive.string() + "'",
          scratch / "tree");
    expectSameAsReadingThrough("stale", {"-v", "-x"}, "The catalogue does not fit the archive at block");
}

TEST_P(GnuListing, NumberBesideTheMembersHeadersIsNotTrusted)
{
    // The selected member's block one on, where its data begins or, numbered by its pax header, that
    // header's body: the name is right and the member follows the line before, but the number does not
    // lead to one of its headers.
    for (const fs::path &listing : listingPaths) {
        std::string text = readFile(listing);
        const std::size_t line = text.find(" top/back\\\\slash\n");
        ASSERT_NE(line, std::string::npos) << text;
        const std::size_t number = text.rfind("block ", line) + 6;
        const std::size_t end = text.find(':', number);
        text.replace(number, end - number, std::to_string(std::stoull(text.substr(number, end - number)) + 1));
        writeFile(listing, text);
    }
    expectSameAsReadingThrough("within", {"-v", "-x"}, "The catalogue does not fit the archive at block");
}

INSTANTIATE_TEST_SUITE_P(Formats, GnuListing, testing::Values("gnu", "ustar", "pax"));

} // namespace
