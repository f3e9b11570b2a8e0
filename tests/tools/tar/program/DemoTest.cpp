/*
 * Runs scripts/make-demo.sh on scratch build folders and checks the "demo" folder that the script
 * leaves inside them. fakeBuild lays out the build folder for each test, the test runs the script
 * through bash, and the results are then read back from disk. The expected catalogue comes from
 * TAR.EXE's own listing of the archive, while the expected settings are put together byte by byte
 * with littleEndian. The first test also parses the catalogue with the program's own parser, whose
 * result is kept outside the test and so has to be cleared around it.
 */
#include "tests/tools/tar/program/TarHarness.h"

#include "catalogue/Catalogue.h"
#include "catalogue/ListingParser.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <sstream>

namespace {

using namespace tarharness;
namespace fs = std::filesystem;

const std::string makeDemo = std::string(KOBRANT_SOURCE_DIR) + "/scripts/make-demo.sh";

// A build folder with a program folder: TAR.EXE and a stand-in for the program.
fs::path fakeBuild(const ScratchDirectory &scratch, const std::string &name)
{
    // The name is a parameter because one test needs a folder name long enough to make the script
    // refuse.
    const fs::path build = scratch.make(name);
    fs::create_directories(build / "program");
    fs::copy_file(tarExePath(), build / "program" / "TAR.EXE");
    writeFile(build / "program" / "Kobrant", "#!/bin/sh\n");
    fs::permissions(build / "program" / "Kobrant", fs::perms::owner_all);
    return build;
}

// Four bytes, lowest first, whatever the byte order of the machine: 260 is 0x104 and gives 04 01
// 00 00.
std::string littleEndian(std::uint32_t value)
{
    std::string bytes;
    for (int i = 0; i < 4; ++i)
        bytes.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
    return bytes;
}

TEST(Demo, MakesArchiveCatalogueProgramFolderAndSettings)
{
    ScratchDirectory scratch;
    const fs::path build = fakeBuild(scratch, "build");
    // Both rounds use the same build folder, so the second one meets the demo that the first one
    // made.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round == 0 ? "first run" : "again");
        if (round == 1)
            writeFile(build / "demo" / "restore" / "left over", "x");
        const RunResult made = run({"bash", makeDemo, build.string()});
        ASSERT_EQ(made.code, 0) << made.err;
        const fs::path demo = build / "demo";
        EXPECT_EQ(lines(made.out).back(), (demo / "program").string());

        EXPECT_TRUE(fs::is_directory(demo / "restore"));
        // In the first round nothing has written this file; in the second the script has to leave
        // it where it is.
        EXPECT_EQ(fs::exists(demo / "restore" / "left over"), round == 1);
        for (const char *file : {"TAR.EXE", "Kobrant"}) {
            // symlink_status does not follow links, so a symbolic link to the build's file would
            // fail here: the demo needs copies of its own.
            EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(demo / "program" / file))) << file;
            EXPECT_EQ(readFile(demo / "program" / file), readFile(build / "program" / file));
        }

        // Kobrant.ini is expected as nine 32-bit numbers, 36 bytes, followed by two strings that
        // each have their length in front.
        std::string expected;
        for (const std::uint32_t value : {1u, 1u, 0u, 1u, 0u, 0u, 1u, 0u, 0u})
            expected += littleEndian(value);
        for (const fs::path &path : {demo / "archive.dir", demo / "restore"}) {
            // The length counts the closing zero byte: a path of 18 characters is written as 19,
            // then its 18 bytes and the zero.
            expected += littleEndian(static_cast<std::uint32_t>(path.string().size() + 1));
            expected += path.string() + '\0';
        }
        EXPECT_EQ(readFile(demo / "program" / "Kobrant.ini"), expected);

        // The catalogue is TAR.EXE's block-numbered listing of the archive, with awkward names in it.
        const std::string catalogue = readFile(demo / "archive.dir");
        EXPECT_EQ(catalogue, tarExe({"-t", "-R", "-f", (demo / "archive.tar").string()}).out);
        // Cleared first so that the second round does not find entries of the first. docs points
        // to what the parser stored, so it is not used after the clearing below.
        clearCatalogue();
        std::istringstream in(catalogue);
        parseCatalogue(in);
        const CatalogueDirectory *docs = findDirectory("Kobrant demo/docs/");
        ASSERT_NE(docs, nullptr);
        std::size_t files = 0;
        for (const CatalogueFile &file : docs->files) {
            ++files;
            EXPECT_NE(file.name, "");
        }
        EXPECT_GE(files, 8u);
        // The name holds a real newline, which the listing writes as a backslash and an "n";
        // otherwise one member would take two lines.
        EXPECT_NE(catalogue.find("Kobrant demo/docs/new\\nline.txt\r\n"), std::string::npos);
        EXPECT_NE(catalogue.find("Kobrant demo/docs/README\r\n"), std::string::npos);
        EXPECT_NE(catalogue.find("Kobrant demo/docs/readme\r\n"), std::string::npos);
        clearCatalogue();
        const std::size_t members = lines(catalogue).size();
        EXPECT_GE(members, 200u);
        EXPECT_LE(members, 1000u);
    }
}

// A start after the first keeps what the user restored and saved, refreshes the program folder
// from the build, and makes the archive and catalogue again only when what made them changed.
TEST(Demo, MakesTheArchiveAgainOnlyWhenOutOfDateAndKeepsTheUsersFiles)
{
    // Each case makes one change between two runs of the script; remade says whether the archive
    // must be written again because of it.
    const struct
    {
        const char *change;
        std::function<void(const fs::path &build, const fs::path &script)> apply;
        bool remade;
    } cases[] = {
        {"nothing", [](const fs::path &, const fs::path &) {}, false},
        {"TAR.EXE rebuilt",
         [](const fs::path &build, const fs::path &) {
             const fs::path tar = build / "program" / "TAR.EXE";
             fs::remove(tar);
             // The new TAR.EXE has other contents but hands its arguments to the real one, so the
             // archive can still be made with it.
             writeFile(tar, "#!/bin/sh\nexec '" + tarExePath() + "' \"$@\"\n");
             fs::permissions(tar, fs::perms::owner_all);
         },
         true},
        {"script changed",
         [](const fs::path &, const fs::path &script) { writeFile(script, readFile(script) + "# changed\n"); }, true},
        {"catalogue removed",
         [](const fs::path &build, const fs::path &) { fs::remove(build / "demo" / "archive.dir"); }, true},
    };
    for (const auto &testCase : cases) {
        SCOPED_TRACE(std::string("changed: ") + testCase.change);
        ScratchDirectory scratch;
        const fs::path build = fakeBuild(scratch, "build");
        const fs::path script = scratch / "make-demo.sh";
        // The script runs from a copy because one case appends to it, which must not touch the
        // source folder.
        fs::copy_file(makeDemo, script);
        const fs::path demo = build / "demo";
        ASSERT_EQ(run({"bash", script.string(), build.string()}).code, 0);

        writeFile(demo / "restore" / "restored file", "kept");
        // Two settings files with different texts: the one in the demo has to survive, not be
        // replaced by the one from the build.
        writeFile(demo / "program" / "Kobrant.ini", "options the user saved");
        writeFile(build / "program" / "Kobrant.ini", "options saved in the build's folder");
        writeFile(build / "program" / "Kobrant", "#!/bin/sh\n# rebuilt\n");
        // A year before the archive's own time, so any rewriting shows as a changed time. The
        // script and TAR.EXE are then newer than the archive even in the "nothing" case, where no
        // remake is expected. This comes before apply, which may remove archive.dir.
        const auto longAgo = fs::last_write_time(demo / "archive.tar") - std::chrono::hours(24 * 365);
        for (const char *file : {"archive.tar", "archive.dir"})
            fs::last_write_time(demo / file, longAgo);
        testCase.apply(build, script);

        const RunResult again = run({"bash", script.string(), build.string()});
        ASSERT_EQ(again.code, 0) << again.err;
        EXPECT_EQ(fs::last_write_time(demo / "archive.tar") != longAgo, testCase.remade);
        EXPECT_EQ(readFile(demo / "archive.dir"), tarExe({"-t", "-R", "-f", (demo / "archive.tar").string()}).out);
        EXPECT_EQ(readFile(demo / "restore" / "restored file"), "kept");
        EXPECT_EQ(readFile(demo / "program" / "Kobrant.ini"), "options the user saved");
        EXPECT_EQ(readFile(demo / "program" / "Kobrant"), "#!/bin/sh\n# rebuilt\n");
        EXPECT_EQ(readFile(demo / "program" / "TAR.EXE"), readFile(build / "program" / "TAR.EXE"));
    }
}

TEST(Demo, RefusesPathsThatKobrantIniCannotHold)
{
    ScratchDirectory scratch;
    // The folder name alone is within the usual limit of 255 bytes for one name, but 240 plus the
    // 17 of "/demo/archive.dir" is already 257, before the scratch folder's own path is counted.
    const fs::path build = fakeBuild(scratch, std::string(240, 'b'));
    const RunResult made = run({"bash", makeDemo, build.string()});
    EXPECT_NE(made.code, 0);
    EXPECT_NE(made.err.find("longer than the 255 bytes"), std::string::npos) << made.err;
    // The refusal has to come before anything is made.
    EXPECT_FALSE(fs::exists(build / "demo"));
}

} // namespace
