#include "tests/tools/tar/program/TarHarness.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using namespace tarharness;
namespace fs = std::filesystem;

// Writes a GNU tar of the members given after its path: "name/" a directory, "name=text" a file of 100
// bytes that start with text, so that members of the same kind always take the same blocks, and
// "name=<tar:inner>" a file of 1536 bytes: a block that starts with "tar-inside", then the header and
// data of a file "inner" as a tar holds them.
const char *const pythonArchive = R"PY(
def data(text):
    if not text.startswith('<tar:'):
        return text.encode().ljust(100, b'.')
    inner = io.BytesIO()
    with tarfile.open(fileobj=inner, mode='w', format=tarfile.GNU_FORMAT) as t:
        member(t, text[5:-1], data('inner'))
    return b'tar-inside'.ljust(512, b'.') + inner.getvalue()[:1024]
with tarfile.open(sys.argv[1], 'w', format=tarfile.GNU_FORMAT) as t:
    for spec in sys.argv[2:]:
        if spec.endswith('/'):
            member(t, spec, kind=tarfile.DIRTYPE, mode=0o755)
        else:
            name, text = spec.split('=', 1)
            member(t, name, data(text))
)PY";

struct Case
{
    const char *label;
    std::vector<std::string> catalogued; // the archive that the catalogue was made of
    std::vector<std::string> archive;    // the archive as it is now; empty: the same
    std::vector<std::string> list;       // the names to extract
    std::string restored;                // the files that reading through restores: "name=text ..."
    std::string reason;                  // why -D reads the whole archive; empty: the catalogue serves
};

// The regular files below top, each as "name=text" with the text up to the first ".".
std::string restoredFiles(const fs::path &top)
{
    std::vector<std::string> files;
    for (const auto &entry : fs::recursive_directory_iterator(top)) {
        if (!entry.is_regular_file())
            continue;
        const std::string contents = readFile(entry.path());
        files.push_back(fs::relative(entry.path(), top).string() + "=" + contents.substr(0, contents.find('.')));
    }
    std::sort(files.begin(), files.end());
    std::string text;
    for (const std::string &file : files)
        text += (text.empty() ? "" : " ") + file;
    return text;
}

// Extracts the case's names with the catalogue and without it and expects the same files, member
// lines and result; with -D, standard error holds the reason for reading through first, if any.
void expectSameAsReadingThrough(const Case &c)
{
    SCOPED_TRACE(c.label);
    ScratchDirectory scratch;
    const fs::path archive = scratch / "a.tar";
    const fs::path catalogue = scratch / "a.dir";
    std::vector<std::string> arguments{archive.string()};
    arguments.insert(arguments.end(), c.catalogued.begin(), c.catalogued.end());
    python(pythonArchive, arguments);
    const RunResult listing = tarExe({"-t", "-R", "-f", archive.string()});
    ASSERT_EQ(listing.code, 0) << listing.err;
    writeFile(catalogue, listing.out);
    if (!c.archive.empty()) {
        arguments = {archive.string()};
        arguments.insert(arguments.end(), c.archive.begin(), c.archive.end());
        python(pythonArchive, arguments);
    }
    std::string list;
    for (const std::string &name : c.list)
        list += name + "\n";
    writeFile(scratch / "list", list);

    const std::vector<std::string> extract{"-v", "-x", "-f", archive.string(), "-T", (scratch / "list").string()};
    std::vector<std::string> seeking = extract;
    seeking.insert(seeking.begin(), "-D" + catalogue.string());
    const RunResult without = tarExe(extract, inDirectory(scratch.make("without")));
    const RunResult with = tarExe(seeking, inDirectory(scratch.make("with")));

    EXPECT_EQ(restoredFiles(scratch / "without"), c.restored);
    EXPECT_EQ(with.code, without.code);
    EXPECT_EQ(with.out, without.out);
    const std::set<std::string> madeOnTheWay = {"top", "other"};
    EXPECT_EQ(differences(snapshot(scratch / "without", madeOnTheWay), snapshot(scratch / "with", madeOnTheWay)), "");
    const std::string told =
        c.reason.empty() ? "" : "TAR.EXE: " + catalogue.string() + ": " + c.reason + "; reading the whole archive\r\n";
    EXPECT_EQ(with.err, told + without.err);
}

TEST(StaleCatalogue, ACatalogueThatDescribesTheArchiveServesTheSeek)
{
    const Case cases[] = {
        {"a selected directory and what lies below it",
         {"top/", "top/a=a", "top/b=b", "other/x=x", "last=l"},
         {},
         {"top"},
         "top/a=a top/b=b",
         ""},
        {"two runs, one of them at the end",
         {"top/a=a", "other/x=x", "top/b=b", "last=l"},
         {},
         {"top/a", "last"},
         "last=l top/a=a",
         ""},
        {"a later member of the same name, which the catalogue lists too",
         {"top/a=old", "other/x=x", "top/a=new", "last=l"},
         {},
         {"top/a"},
         "top/a=new",
         ""},
        {"every member",
         {"top/a=a", "other/x=x", "last=l"},
         {},
         {"top", "other", "last"},
         "last=l other/x=x top/a=a",
         ""},
    };
    for (const Case &c : cases)
        expectSameAsReadingThrough(c);
}

// Archives rebuilt with members of the same sizes, so that every block that the catalogue gives for a
// selected member still starts a header with the name it lists.
TEST(StaleCatalogue, ACatalogueThatDoesNotDescribeTheArchiveLeadsToReadingThrough)
{
    const Case cases[] = {
        {"a listed name that the catalogue does not hold",
         {"top/a=a", "other/x=x", "last=l"},
         {"top/a=a", "top/x=x", "last=l"},
         {"top/x"},
         "top/x=x",
         "The catalogue does not list top/x"},
        {"names in neither the catalogue nor the archive",
         {"top/a=a", "other/x=x", "last=l"},
         {},
         {"top/a", "nowhere", "top/a/below", "Other/X/deeper"},
         "top/a=a",
         "The catalogue does not list nowhere and 2 other names"},
        {"a new member below the selected directory, after its run",
         {"top/", "top/a=a", "other/x=x", "last=l"},
         {"top/", "top/a=a", "top/x=x", "last=l"},
         {"top"},
         "top/a=a top/x=x",
         "The catalogue does not fit the archive at block 3"},
        {"a new member below the selected directory, before its run",
         {"other/x=x", "top/a=a", "last=l"},
         {"top/x=x", "top/a=a", "last=l"},
         {"top"},
         "top/a=a top/x=x",
         "The catalogue does not fit the archive at block 0"},
        {"a later member of the same name",
         {"top/a=old", "other/x=x", "last=l"},
         {"top/a=old", "top/a=new", "last=l"},
         {"top/a"},
         "top/a=new",
         "The catalogue does not fit the archive at block 2"},
        {"an earlier member of the same name",
         {"other/x=x", "top/a=new", "last=l"},
         {"top/a=old", "top/a=new", "last=l"},
         {"top/a"},
         "top/a=new",
         "The catalogue does not fit the archive at block 0"},
        {"the members in another order",
         {"top/a=a", "other/x=x", "last=l"},
         {"other/x=x", "top/a=a", "last=l"},
         {"top/a"},
         "top/a=a",
         "The catalogue does not fit the archive at block 0"},
        {"a selected member's data holding a header where the catalogue lists the next one",
         {"top/a=a", "top/b=b", "last=l"},
         {"top/a=<tar:top/b>", "last=l"},
         {"top"},
         "top/a=tar-inside",
         "The catalogue does not fit the archive at block 2"},
    };
    for (const Case &c : cases)
        expectSameAsReadingThrough(c);
}

} // namespace
