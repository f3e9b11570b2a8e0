#include "tests/tools/tar/program/TarHarness.h"

#include <gtest/gtest.h>

#include <random>

namespace {

using namespace tarharness;
namespace fs = std::filesystem;

// Members of every kind that the header fields describe, in GNU and pax headers, with data to skip.
const char *const pythonArchive = R"PY(
for fmt in ('gnu', 'pax'):
    with tarfile.open(sys.argv[1] + '.' + fmt, 'w', format=FORMATS[fmt]) as t:
        member(t, 'a/', kind=tarfile.DIRTYPE, mode=0o755)
        member(t, 'a/f', b'first' * 100, uid=1111, gid=2222, uname='nobody-here', gname='no-group-here')
        member(t, 'a/' + 'n' * 120, b'long name')
        member(t, 'filler', bytes(range(256)) * 32)
        member(t, 'a/hard', kind=tarfile.LNKTYPE, link='a/f')
        member(t, 'a/sym', kind=tarfile.SYMTYPE, link='f', mode=0o777)
        member(t, 'b/odd', b'eighteen bytes....', mtime=1700000000.5 if fmt == 'pax' else 1700000000)
        member(t, 'b/last', b'last')
)PY";

// The messages of a run with -D, less the one that says the catalogue cannot serve the seek.
std::string withoutFallingBack(const std::string &messages)
{
    const std::size_t end = messages.find("; reading the whole archive\r\n");
    return end == std::string::npos ? messages : messages.substr(messages.find('\n', end) + 1);
}

// Archives damaged at random in their headers, and some then cut short: with a catalogue that
// listing the damaged archive made without a complaint, before the cut, a run that seeks extracts and
// lists what reading the archive through does, with the same lines, messages (less the one of a
// catalogue that does not fit) and result; so does the scan of the headers.
TEST(MutatedSeek, ACatalogueOfTheArchiveReadsAsReadingThrough)
{
    ScratchDirectory scratch;
    python(pythonArchive, {(scratch / "good").string()});
    std::mt19937 random(20261225);
    const std::vector<std::string> names = {"a/f", "a/hard", "b/odd", "a/" + std::string(120, 'n'), "b/last"};
    int roundsSought = 0;
    for (int round = 0; round < 80; ++round) {
        std::string damaged = readFile(scratch / (round % 2 == 0 ? "good.gnu" : "good.pax"));
        // Bytes of header blocks: the offsets of the headers, found by their checksums' places.
        std::vector<std::size_t> headers;
        for (std::size_t at = 0; at + 512 <= damaged.size(); at += 512)
            if (damaged.compare(at + 257, 5, "ustar") == 0)
                headers.push_back(at);
        const int flips = 1 + round % 3;
        for (int i = 0; i < flips; ++i) {
            const std::size_t header = headers[random() % headers.size()];
            const std::size_t at = header + random() % 512;
            damaged[at] = static_cast<char>(round % 4 == 1 ? "0 7x\0"[random() % 5] : random());
            if (round % 3 != 0) { // a header that still has a right checksum
                unsigned sum = 256;
                for (std::size_t b = header; b < header + 512; ++b)
                    sum += (b >= header + 148 && b < header + 156) ? 0 : static_cast<unsigned char>(damaged[b]);
                char field[8];
                std::snprintf(field, sizeof field, "%06o", sum);
                damaged.replace(header + 148, 7, std::string(field, 6) + '\0');
            }
        }
        const fs::path archive = scratch / "damaged.tar";
        writeFile(archive, damaged);
        // The catalogue is made before the cut. Damage that listing reports can lie two or more
        // lines away from the selection, where the seek does not look: then the seek is not compared.
        const RunResult listing = tarExe({"-t", "-R", "-f", archive.string()});
        writeFile(scratch / "damaged.dir", listing.out);
        roundsSought += listing.code == 0 ? 1 : 0;
        if (round % 7 == 6)
            writeFile(archive, damaged.substr(0, random() % damaged.size()));
        writeFile(scratch / "list", [&] {
            std::string list;
            for (const std::string &name : names)
                if (random() % 2 == 0)
                    list += name + "\n";
            return list.empty() ? names.front() + "\n" : list;
        }());
        for (const std::vector<std::string> &mode :
             std::vector<std::vector<std::string>>{{"-v", "-p", "-x"}, {"-t", "-v"}}) {
            const auto runIn = [&](const std::string &label, const std::vector<std::string> &way) {
                std::vector<std::string> arguments = way;
                arguments.insert(arguments.end(), mode.begin(), mode.end());
                arguments.insert(arguments.end(), {"-f", archive.string(), "-T", (scratch / "list").string()});
                fs::remove_all(scratch / label);
                return tarExe(arguments, inDirectory(scratch.make(label)));
            };
            const RunResult read = runIn("read", {"--buffered"});
            const RunResult scanned = runIn("scanned", {});
            std::vector<std::pair<std::string, RunResult>> others = {{"scanned", scanned}};
            if (listing.code == 0)
                others.emplace_back("sought", runIn("sought", {"-D" + (scratch / "damaged.dir").string()}));
            SCOPED_TRACE("round " + std::to_string(round) + " " + mode.back());
            for (const auto &[label, result] : others) {
                SCOPED_TRACE(label);
                EXPECT_EQ(result.code, read.code) << result.err;
                EXPECT_EQ(result.out, read.out);
                EXPECT_EQ(withoutFallingBack(result.err), read.err);
                EXPECT_EQ(differences(snapshot(scratch / "read", {"a", "b"}), snapshot(scratch / label, {"a", "b"})),
                          "");
            }
        }
        if (testing::Test::HasFailure()) {
            // Kept for a look at the damage, in the folder the test runs in (the build's, under ctest).
            const fs::path kept = fs::current_path() / ("mutated-" + std::to_string(round) + ".tar");
            fs::copy_file(archive, kept, fs::copy_options::overwrite_existing);
            std::printf("the damaged archive is kept as %s\n", kept.c_str());
            break;
        }
    }
    std::printf("rounds sought %d\n", roundsSought);
    EXPECT_GE(roundsSought, 20); // the damage leaves enough archives that listing reads without a word
}

} // namespace
