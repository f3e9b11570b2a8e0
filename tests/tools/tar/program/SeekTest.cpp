#include "tests/tools/tar/program/TarHarness.h"

#include <gtest/gtest.h>

#include <fstream>

namespace {

using namespace tarharness;
namespace fs = std::filesystem;

// A tree of a few megabytes with long names, links and a sparse file, for GNU tar to archive.
const char *const pythonTree = R"PY(
root = sys.argv[1]
for d in range(12):
    path = os.path.join(root, 'top', 'dir%02d' % d, 'sub ' + 'x' * (d * 12))
    os.makedirs(path)
    for f in range(15):
        with open(os.path.join(path, 'file %d\nline' % f if f == 3 else 'File%02d.dat' % f), 'wb') as out:
            out.write(bytes([d, f]) * (1000 * f * (d + 1)))
os.symlink('dir00', os.path.join(root, 'top', 'link'))
os.link(os.path.join(root, 'top', 'dir01', 'sub ' + 'x' * 12, 'File05.dat'), os.path.join(root, 'top', 'hard'))
with open(os.path.join(root, 'top', 'sparse'), 'wb') as out:
    out.seek(5 << 20); out.write(b'data'); out.truncate(8 << 20)
)PY";

// Selected: a directory with a long name, single files (one with a newline escaped), the hard link and its target and
// the sparse file. (A name that the catalogue does not list makes -D read the whole archive: StaleCatalogueTest.)
const std::string listText = "top/dir02\r\n"
                             "top/dir05/sub " +
                             std::string(60, 'x') +
                             "/File07.dat\r\n"
                             "top/dir07/sub " +
                             std::string(84, 'x') +
                             "/file 3\\nline\r\n"
                             "top/hard\r\ntop/dir01\r\ntop/sparse\r\ntop/link\r\n";

// Directories that extraction makes on the way to the selected members, with times of their own.
const std::set<std::string> madeOnTheWay = {"top", "top/dir05", "top/dir05/sub " + std::string(60, 'x'), "top/dir07",
                                            "top/dir07/sub " + std::string(84, 'x')};

class Seek : public testing::TestWithParam<const char *>
{
protected:
    void SetUp() override
    {
        const fs::path tree = scratch.make("tree");
        python(pythonTree, {tree.string()});
        archive = scratch / "a.tar";
        shell(std::string("tar --sparse --format=") + GetParam() + " -cf '" + archive.string() + "' top", tree);
        catalogue = scratch / "a.dir";
        const RunResult listing = tarExe({"-t", "-R", "-f", archive.string()});
        ASSERT_EQ(listing.code, 0) << listing.err;
        writeFile(catalogue, listing.out);
        writeFile(scratch / "list", listText);
    }

    RunResult extract(const std::string &name, const std::vector<std::string> &extra)
    {
        std::vector<std::string> arguments{"-v", "-p", "-x", "-f", archive.string(), "-T", (scratch / "list").string()};
        arguments.insert(arguments.begin(), extra.begin(), extra.end());
        return tarExe(arguments, inDirectory(scratch.make(name)));
    }

    // Extracts with the catalogue and without it and expects the same trees, lines and result.
    void expectSameAsWithout(const std::string &expectedMessage = "")
    {
        const RunResult without = extract("without", {});
        const RunResult with = extract("with", {"-D" + catalogue.string()});
        EXPECT_EQ(without.code, 0) << without.err;
        EXPECT_EQ(with.code, without.code);
        EXPECT_EQ(with.out, without.out);
        EXPECT_EQ(differences(snapshot(scratch / "without", madeOnTheWay), snapshot(scratch / "with", madeOnTheWay)),
                  "");
        if (expectedMessage.empty())
            EXPECT_EQ(with.err, without.err);
        else
            EXPECT_NE(with.err.find(expectedMessage), std::string::npos) << with.err;
    }

    ScratchDirectory scratch;
    fs::path archive;
    fs::path catalogue;
};

TEST_P(Seek, SameResultWithAndWithoutTheCatalogue)
{
    expectSameAsWithout();
    EXPECT_EQ(readFile(scratch / "with" / "top" / "dir02" / ("sub " + std::string(24, 'x')) / "File14.dat").size(),
              14u * 2 * 1000 * 3);
}

TEST_P(Seek, ReadsOnlyTheSelectedMembers)
{
    // Damage the header of a member that is not selected: a full read stumbles on it, a seek never sees it.
    // The seek reads the headers next to the selected ones; a subdirectory's header lies between its
    // parent's and its files', which are all unselected here.
    const std::string listing = readFile(catalogue);
    const std::size_t line = listing.find("top/dir09/sub ");
    ASSERT_NE(line, std::string::npos);
    const std::size_t block = std::stoull(listing.substr(listing.rfind("blk ", line) + 4));
    {
        std::fstream bytes(archive, std::ios::in | std::ios::out | std::ios::binary);
        bytes.seekp(static_cast<std::streamoff>(block * 512 + 148));
        bytes.write("XXXXXXXX", 8); // the header checksum
    }
    const RunResult without = extract("without", {});
    const RunResult with = extract("with", {"-D" + catalogue.string()});
    EXPECT_EQ(without.code, 2);
    EXPECT_EQ(with.code, 0) << with.err;
    EXPECT_EQ(differences(snapshot(scratch / "without", madeOnTheWay), snapshot(scratch / "with", madeOnTheWay)), "");
}

TEST_P(Seek, CatalogueOfAnOlderStateOfTheArchiveIsNotTrusted)
{
    shell("mkdir -p top/dir02 && echo appended > top/dir02/late && tar -rf '" + archive.string() + "' top/dir02/late",
          scratch.path());
    expectSameAsWithout("does not fit the archive");
    EXPECT_EQ(readFile(scratch / "with" / "top" / "dir02" / "late"), "appended\n");
}

TEST_P(Seek, CatalogueOfAnotherArchiveIsNotTrusted)
{
    const RunResult other = tarExe({"-t", "-R", "-f", archive.string()});
    std::string shifted = other.out;
    for (std::size_t at = shifted.find("blk "); at != std::string::npos; at = shifted.find("blk ", at + 1))
        shifted.insert(at + 4, "1"); // every block number changes
    writeFile(catalogue, shifted);
    expectSameAsWithout("does not fit the archive");
}

TEST_P(Seek, WithoutAUsableCatalogueTheWholeArchiveIsRead)
{
    const struct
    {
        const char *label;
        std::string text;    // the catalogue file; "(none)" for a missing one
        const char *message; // expected on standard error; empty: the same as without -D
    } cases[] = {
        {"PlainLayout", "", ""},
        {"Missing", "(none)", "Cannot open: No such file or directory; reading the whole archive"},
        {"Damaged", "blk 0 drwxr-xr-x 1 a b 0 2024-01-01 12:00 top/\r\nblk zero -rw\r\n", "Damaged catalogue"},
        {"BeyondTheEnd", "blk 99999999 drwxr-xr-x 1 a b 0 2024-01-01 12:00 top/dir02/\r\n", "does not fit the archive"},
        {"Binary", std::string("blk \0\xff\x01\n\n", 9), "Damaged catalogue"},
    };
    const std::string plain = tarExe({"-t", "-f", archive.string()}).out;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.label);
        fs::remove(catalogue);
        if (c.text != "(none)")
            writeFile(catalogue, std::string(c.label) == "PlainLayout" ? plain : c.text);
        expectSameAsWithout(c.message);
        fs::remove_all(scratch / "with");
        fs::remove_all(scratch / "without");
    }
}

TEST_P(Seek, CompressedArchiveIsReadThrough)
{
    shell("gzip -k '" + archive.string() + "' && mv '" + archive.string() + ".gz' '" + archive.string() + "'",
          scratch.path());
    expectSameAsWithout();
}

TEST_P(Seek, CompareUsesTheCatalogueToo)
{
    ASSERT_EQ(extract("tree", {}).code, 0);
    shell("echo changed >> 'top/dir02/sub " + std::string(24, 'x') + "/File04.dat'", scratch / "tree");
    const std::vector<std::string> compare{"-E", "-d", "-f", archive.string(), "-T", (scratch / "list").string()};
    std::vector<std::string> seeking = compare;
    seeking.insert(seeking.begin(), "-D" + catalogue.string());
    const RunResult without = tarExe(compare, inDirectory(scratch / "tree"));
    const RunResult with = tarExe(seeking, inDirectory(scratch / "tree"));
    EXPECT_EQ(with.code, 1);
    EXPECT_EQ(with.out, without.out);
    EXPECT_NE(with.out.find("File04.dat: Size differs"), std::string::npos);
    EXPECT_EQ(with.err, without.err);
}

INSTANTIATE_TEST_SUITE_P(Formats, Seek, testing::Values("gnu", "pax"));

} // namespace
