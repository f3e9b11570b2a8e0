#include "tests/tools/tar/program/TarHarness.h"

#include <gtest/gtest.h>

namespace {

using namespace tarharness;
namespace fs = std::filesystem;

// Archives in which the member b/odd has a header that is damaged or out of the ordinary, between
// members that are not; written by python3's tarfile and then changed in place. With a third
// argument the archive is left whole, for a catalogue made before it was cut.
const char *const pythonArchive = R"PY(
case, path = sys.argv[1], sys.argv[2]
fields = {'mode': (100, 8), 'uid': (108, 8), 'gid': (116, 8), 'size': (124, 12), 'mtime': (136, 12),
          'chksum': (148, 8), 'magic': (257, 6)}
damage = {'GidGarbage': ('gid', b'abcdefg\0'), 'UidGarbage': ('uid', b'12x4567\0'),
          'ModeNoNumber': ('mode', b'rwxr-x\0\0'), 'SizeWithGarbage': ('size', b'0000000022x\0'),
          'NegativeSize': ('size', b'-0000000001'), 'MtimeGarbage': ('mtime', b'garbage\0\0\0\0\0'),
          'UnknownMagic': ('magic', b'XXXXX\0'), 'BadChecksum': ('chksum', b'XXXXXXXX'),
          'Base256Size': ('size', b'\x80' + bytes(10) + b'\x12')}
# Pax records that GNU tar finds malformed, on b/odd.
paxOdd = {'PaxCtimeGarbage': {'ctime': 'garbage'}, 'PaxAtimeGarbage': {'atime': 'garbage'},
          'PaxMtimeGarbage': {'mtime': 'garbage'}, 'PaxUidGarbage': {'uid': '12x'}, 'PaxGidOutOfRange': {'gid': '-5'},
          'PaxSizeGarbage': {'size': 'garbage'}}
def withData(name, kind, data):
    ti = tarfile.TarInfo(name); ti.type = kind; ti.size = len(data); ti.mode = 0o644; ti.mtime = 1700000000
    ti.uname = ti.gname = 'root'
    t.addfile(ti, io.BytesIO(data))
with tarfile.open(path, 'w', format=tarfile.PAX_FORMAT if case.startswith('Pax') else tarfile.GNU_FORMAT) as t:
    if case in ('VolumeLabelWithData', 'CutInTheLabel'):
        withData('LABEL', b'V', b'eighteen bytes....')
    member(t, 'a/', kind=tarfile.DIRTYPE, mode=0o755)
    member(t, 'a/f', b'first', pax={'comment': 'pax'} if case.startswith('Pax') else None)
    member(t, 'filler', bytes(range(256)) * 64)
    if case == 'PaxHardLinkWithData':
        # In a pax archive libarchive takes a hard link's size (and data) from a header of its own.
        odd = tarfile.TarInfo('b/odd'); odd.type = tarfile.LNKTYPE; odd.linkname = 'a/f'; odd.size = 18
        t.addfile(odd, io.BytesIO(b'eighteen bytes....'))
    elif case == 'SparseWithoutMap':
        withData('b/odd', tarfile.GNUTYPE_SPARSE, b'eighteen bytes....')
    else:
        member(t, 'b/odd', b'eighteen bytes....', pax=paxOdd.get(case))
    member(t, 'b/last', b'last')
with tarfile.open(path) as t:
    offsets = {m.name: (m.offset, m.offset_data) for m in t.getmembers()}
odd = offsets['b/odd'][0]  # python's tarfile reads no further than a hard link with data
with open(path, 'r+b') as f:
    if case in damage:
        field, value = damage[case]
        f.seek(odd + fields[field][0]); f.write(value)
        if field != 'chksum':
            f.seek(odd); header = bytearray(f.read(512)); header[148:156] = b' ' * 8
            f.seek(odd + 148); f.write(b'%06o\0 ' % sum(header))
    if case.startswith('Cut') and len(sys.argv) < 4:
        cuts = {'CutInALaterMember': offsets['b/last'][1] + 2, 'CutInTheEndBlocks': offsets['b/last'][1] + 700,
                'CutAtTheEndBlocks': offsets['b/last'][1] + 512, 'CutInTheLabel': 512 + 10}
        f.truncate(cuts[case])
)PY";

struct Oddity
{
    const char *label;
    std::vector<std::string> names;
    // Listing the archive stops short of the selection: the catalogue cannot serve the seek, and a
    // run with it says so before it reads the archive through.
    bool catalogueFallsShort = false;
    // TAR.EXE reads it as GNU tar does: the same tree, result and messages.
    bool asGnuTar = false;
};

void PrintTo(const Oddity &oddity, std::ostream *out)
{
    *out << oddity.label;
}

// Which way TAR.EXE finds the members: scanning the headers, reading through, or seeking with a
// catalogue made of the archive by TAR.EXE or by GNU tar; or reading through a compressed copy.
struct Way
{
    std::string label;
    std::vector<std::string> options;
    std::filesystem::path archive{}; // the archive itself when empty
};

class HeaderOddity : public testing::TestWithParam<Oddity>
{
protected:
    void SetUp() override
    {
        archive = scratch / "a.tar";
        python(pythonArchive, {GetParam().label, archive.string(), "whole"});
        // A catalogue of what it lists, whatever else listing says.
        writeFile(scratch / "a.dir", tarExe({"-t", "-R", "-f", archive.string()}).out);
        ways = {{"read through", {"--buffered"}},
                {"scanned", {}},
                {"seeking with the catalogue", {"-D" + (scratch / "a.dir").string()}}};
        RunOptions gnuListing = inDirectory(scratch.path());
        gnuListing.environment = {{"LC_ALL", "C"}};
        const RunResult gnu = run({"tar", "-tvR", "-f", archive.string()}, gnuListing);
        if (gnu.code == 0) {
            writeFile(scratch / "gnu.dir", gnu.out);
            ways.push_back({"seeking with GNU tar's listing", {"-D" + (scratch / "gnu.dir").string()}});
        }
        python(pythonArchive, {GetParam().label, archive.string()});
        if (GetParam().asGnuTar) {
            shell("gzip -n -k a.tar", scratch.path());
            ways.push_back({"read through, compressed", {}, scratch / "a.tar.gz"});
        }
    }

    // Runs the mode in every way, each in a directory of its own below `label` (or all in `in`), and
    // expects the lines, messages and result of reading through. Returns that run.
    RunResult expectEveryWayAsReadingThrough(const std::string &label, const std::vector<std::string> &mode,
                                             const fs::path &in = {})
    {
        std::vector<RunResult> results;
        for (const Way &way : ways) {
            std::vector<std::string> arguments = way.options;
            arguments.insert(arguments.end(), mode.begin(), mode.end());
            arguments.insert(arguments.end(), GetParam().names.begin(), GetParam().names.end());
            arguments.insert(arguments.end(), {"-f", (way.archive.empty() ? archive : way.archive).string()});
            results.push_back(tarExe(arguments, inDirectory(in.empty() ? scratch.make(label + "/" + way.label) : in)));
            SCOPED_TRACE(way.label);
            EXPECT_EQ(results.back().code, results.front().code) << results.back().err;
            EXPECT_EQ(results.back().out, results.front().out);
            EXPECT_EQ(withoutFallingBack(way, results.back().err), results.front().err);
            if (in.empty()) {
                EXPECT_EQ(differences(snapshot(scratch / label / ways.front().label, {"a", "b"}),
                                      snapshot(scratch / label / way.label, {"a", "b"})),
                          "");
            }
        }
        return results.front();
    }

    // The messages of a run, less the one that a seek gives up with where the catalogue falls short.
    static std::string withoutFallingBack(const Way &way, const std::string &messages)
    {
        if (!GetParam().catalogueFallsShort || way.options.empty() || !way.options.front().starts_with("-D"))
            return messages;
        const std::size_t end = messages.find("; reading the whole archive\r\n");
        EXPECT_NE(end, std::string::npos) << messages;
        return end == std::string::npos ? messages : messages.substr(messages.find('\n', end) + 1);
    }

    // Extracts the selection with GNU tar and expects the tree that reading through made in `tree`, a
    // result of 0 where GNU tar's is 0 and at least 1 where it fails, and each of GNU tar's messages
    // among its messages.
    void expectAsGnuTar(const RunResult &extracted, const fs::path &tree)
    {
        std::vector<std::string> command = {"tar", "-x", "-p", "-f", archive.string()};
        command.insert(command.end(), GetParam().names.begin(), GetParam().names.end());
        RunOptions options = inDirectory(scratch.make("gnu tar"));
        options.environment = {{"LC_ALL", "C"}};
        const RunResult gnu = run(command, options);
        EXPECT_EQ(extracted.code == 0, gnu.code == 0) << extracted.err << gnu.err;
        EXPECT_EQ(differences(snapshot(scratch / "gnu tar", {"a", "b"}), snapshot(tree, {"a", "b"})), "");
        for (const std::string &line : lines(gnu.err)) {
            if (line == "tar: Exiting with failure status due to previous errors")
                continue;
            EXPECT_NE(extracted.err.find(": " + line.substr(line.find(": ") + 2) + "\r\n"), std::string::npos)
                << line << "\n"
                << extracted.err;
        }
    }

    ScratchDirectory scratch;
    fs::path archive;
    std::vector<Way> ways;
};

TEST_P(HeaderOddity, ReadInEveryWayAsReadingThroughReadsIt)
{
    const RunResult extracted = expectEveryWayAsReadingThrough("extracted", {"-v", "-p", "-x"});
    if (GetParam().asGnuTar)
        expectAsGnuTar(extracted, scratch / "extracted" / ways.front().label);
    expectEveryWayAsReadingThrough("listed", {"-t", "-v"});
    const fs::path tree = scratch.make("tree");
    tarExe({"-x", "-f", archive.string()}, inDirectory(tree));
    expectEveryWayAsReadingThrough("compared", {"-d"}, tree);
}

INSTANTIATE_TEST_SUITE_P(
    Archives, HeaderOddity,
    testing::Values(Oddity{"GidGarbage", {"b/odd", "b/last"}}, Oddity{"UidGarbage", {"b/odd"}},
                    Oddity{"ModeNoNumber", {"b/odd", "b/last"}}, Oddity{"SizeWithGarbage", {"b/odd", "b/last"}},
                    Oddity{"NegativeSize", {"b/odd", "b/last"}, true}, Oddity{"MtimeGarbage", {"b/odd", "b/last"}},
                    Oddity{"UnknownMagic", {"b/odd", "b/last"}}, Oddity{"BadChecksum", {"b/odd", "b/last"}, true},
                    Oddity{"Base256Size", {"b/odd", "b/last"}}, Oddity{"CutInALaterMember", {"b/odd"}},
                    Oddity{"CutInTheEndBlocks", {"b/odd"}}, Oddity{"CutAtTheEndBlocks", {"a/f"}},
                    Oddity{"PaxHardLinkWithData", {"a/f", "b/odd", "b/last"}}, Oddity{"PaxHardLinkWithData", {"b/odd"}},
                    Oddity{"VolumeLabelWithData", {"a/f", "b/odd"}, false, true},
                    Oddity{"SparseWithoutMap", {"b/odd", "b/last"}, false, true},
                    Oddity{"PaxCtimeGarbage", {"b/odd"}, false, true},
                    Oddity{"PaxAtimeGarbage", {"b/odd"}, false, true},
                    Oddity{"PaxMtimeGarbage", {"b/odd", "b/last"}, false, true},
                    Oddity{"PaxUidGarbage", {"b/odd"}, false, true}, Oddity{"PaxGidOutOfRange", {"b/odd"}, false, true},
                    Oddity{"PaxSizeGarbage", {"b/odd", "b/last"}, false, true}, Oddity{"CutInTheLabel", {"a/f"}}),
    [](const testing::TestParamInfo<Oddity> &info) { return info.param.label + std::to_string(info.index); });

// The label's data is left out of what libarchive reads; an archive that ends inside it is still one
// cut short, not one that ends there.
TEST(HeaderOddityCut, AnArchiveCutInALabelsDataIsTruncated)
{
    ScratchDirectory scratch;
    const fs::path archive = scratch / "a.tar";
    python(pythonArchive, {"CutInTheLabel", archive.string()});
    shell("gzip -n -k a.tar", scratch.path());
    for (const fs::path &read : {archive, scratch / "a.tar.gz"}) {
        const RunResult listed = tarExe({"-t", "-f", read.string()});
        EXPECT_EQ(listed.code, 2) << read;
        EXPECT_EQ(listed.err, "TAR.EXE: Truncated tar archive\r\n") << read;
    }
}

} // namespace
