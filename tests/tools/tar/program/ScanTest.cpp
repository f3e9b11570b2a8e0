#include "tests/tools/tar/program/TarHarness.h"

#include <gtest/gtest.h>

namespace {

using namespace tarharness;
namespace fs = std::filesystem;

// Archives on which a run with names, from the archive file, scans the headers and reads only the
// selected members, or gives the scan up and reads the archive through. Each one holds a filler
// member of two megabytes that nothing selects, and is written by python3's tarfile in the format
// the case names.
const char *const pythonArchives = R"PY(
case, path = sys.argv[1], sys.argv[2]
long = 'deep/' + 'n' * 120 + '/' + 'm' * 90
formats = {'Duplicates': 'gnu', 'GnuLongNames': 'gnu', 'PaxLongNames': 'pax', 'UstarPrefix': 'ustar',
           'NonAsciiPaxName': 'pax', 'GlobalHeader': 'pax', 'LeadingSlash': 'gnu', 'HardLinkFromRoot': 'gnu',
           'DamagedHeader': 'gnu', 'CutShort': 'gnu', 'NameNotFound': 'gnu'}
headers = {'comment': 'global'} if case == 'GlobalHeader' else {}
with tarfile.open(path, 'w', format=FORMATS[formats[case]], pax_headers=headers) as t:
    member(t, 'a/', kind=tarfile.DIRTYPE, mode=0o755)
    member(t, 'a/f', b'first')
    member(t, 'filler', bytes(range(256)) * 8192)
    if case == 'Duplicates':
        member(t, 'a/f', b'second, longer')
        member(t, 'a/g', b'g')
        member(t, 'a/f', b'third')
    if case in ('GnuLongNames', 'PaxLongNames', 'UstarPrefix'):
        member(t, long + '/file', b'long')
        # ustar holds no link target longer than 100 bytes
        target = 'a/f' if case == 'UstarPrefix' else long + '/file'
        member(t, long + '/hard', kind=tarfile.LNKTYPE, link=target)
        member(t, long + '/sym', kind=tarfile.SYMTYPE, link='../' + target)
    if case == 'NonAsciiPaxName':
        # composed, decomposed, and a byte that is no UTF-8, which tarfile passes on as it stands
        member(t, 'a/caf\u00e9', b'composed')
        member(t, 'a/cafe\u0301', b'decomposed')
        member(t, 'a/bad\udcff', b'no UTF-8')
        member(t, 'a/link', kind=tarfile.LNKTYPE, link='a/caf\u00e9')
    if case == 'LeadingSlash':
        member(t, '/a/rooted', b'rooted')
    if case == 'HardLinkFromRoot':
        member(t, 'a/hard', kind=tarfile.LNKTYPE, link='/a/f')
    member(t, 'b/after', b'after')
    member(t, 'b/last', b'last')
with tarfile.open(path) as t:
    offsets = {m.name: (m.offset, m.offset_data) for m in t.getmembers()}
if case == 'DamagedHeader':
    with open(path, 'r+b') as f:
        f.seek(offsets['b/after'][0] + 148); f.write(b'XXXXXXXX')
if case == 'CutShort':
    with open(path, 'r+b') as f:
        f.truncate(offsets['filler'][1] + 100000)
)PY";

struct ScanCase
{
    const char *label;
    std::vector<std::string> names;
};

class Scan : public testing::TestWithParam<ScanCase>
{
protected:
    void SetUp() override
    {
        archive = scratch / "a.tar";
        python(pythonArchives, {GetParam().label, archive.string()});
    }

    // Runs the mode on the archive file as it is and with the read-ahead buffer, which reads the
    // archive through, in directories of the given names, and expects the same lines, messages and
    // result.
    void expectSameAsReadingThrough(const std::vector<std::string> &mode, const std::string &scannedIn,
                                    const std::string &readIn)
    {
        std::vector<std::string> arguments = mode;
        arguments.insert(arguments.end(), GetParam().names.begin(), GetParam().names.end());
        arguments.insert(arguments.end(), {"-f", archive.string()});
        const RunResult scanned = tarExe(arguments, inDirectory(scratch.make(scannedIn)));
        arguments.push_back("--buffered");
        const RunResult read = tarExe(arguments, inDirectory(scratch.make(readIn)));
        EXPECT_EQ(scanned.code, read.code) << scanned.err;
        EXPECT_EQ(scanned.out, read.out);
        EXPECT_EQ(scanned.err, read.err);
    }

    ScratchDirectory scratch;
    fs::path archive;
};

TEST_P(Scan, ExtractsWhatReadingThroughExtracts)
{
    expectSameAsReadingThrough({"-v", "-p", "-x"}, "scanned", "read");
    // Directories made on the way to selected members get the time of their making.
    const std::string deep = "deep/" + std::string(120, 'n');
    const std::set<std::string> madeOnTheWay = {"a", "b", "deep", deep, deep + "/" + std::string(90, 'm')};
    EXPECT_EQ(differences(snapshot(scratch / "read", madeOnTheWay), snapshot(scratch / "scanned", madeOnTheWay)), "");
}

TEST_P(Scan, ComparesAndListsAsReadingThroughDoes)
{
    expectSameAsReadingThrough({"-x"}, "tree", "unused");
    shell("chmod -R u+w . && for f in a/f b/after; do if [ -f $f ]; then echo changed >> $f; fi; done",
          scratch / "tree");
    expectSameAsReadingThrough({"-d"}, "tree", "tree");
    expectSameAsReadingThrough({"-t", "-R"}, "list", "list");
}

INSTANTIATE_TEST_SUITE_P(
    Archives, Scan,
    testing::Values(ScanCase{"Duplicates", {"a/f", "b/last"}}, ScanCase{"Duplicates", {"a"}},
                    ScanCase{"GnuLongNames", {"deep", "a/f"}}, ScanCase{"PaxLongNames", {"deep", "b/after"}},
                    ScanCase{"UstarPrefix", {"deep/" + std::string(120, 'n'), "b"}}, ScanCase{"NonAsciiPaxName", {"a"}},
                    ScanCase{"NonAsciiPaxName", {"a/caf\xc3\xa9", "a/bad\xff", "b/last"}},
                    ScanCase{"GlobalHeader", {"a/f"}}, ScanCase{"LeadingSlash", {"a/f"}},
                    ScanCase{"HardLinkFromRoot", {"a/f"}}, ScanCase{"DamagedHeader", {"a/f", "b/last"}},
                    ScanCase{"CutShort", {"a/f", "b/last"}}, ScanCase{"NameNotFound", {"a/f", "a/missing", "b/last"}}),
    [](const testing::TestParamInfo<ScanCase> &info) { return info.param.label + std::to_string(info.index); });

} // namespace
