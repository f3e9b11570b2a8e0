/*
 * Checks where findProgram looks for a file by name: first in the program's folder, then along the
 * search path. Each case places files below a fresh root, with the working directory set to a
 * folder inside it, so that a lookup through an empty or relative entry would find the file placed
 * there and fail the test. The fixture builds that tree and puts the working directory back, and
 * one parameterised test runs the whole table.
 */
#include "platform/system/ProgramLookup.h"

#include "platform/system/PrivateFolder.h"
#include "tests/support/StandInProgram.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

// A plainFile is readable but has no execute permission; a folder is a directory that bears the
// program's name.
enum class Kind { program, plainFile, folder };

struct Placed
{
    std::string folder;
    Kind kind;
};

struct LookupCase
{
    // Also becomes part of the test's name, so it must be unique in the table and hold only
    // letters, digits or underscores.
    const char *name;
    std::vector<Placed> files;
    // Folders are named below a fresh root; "{root}" stands for it. The working directory is
    // {root}/work throughout.
    std::string programFolder;
    // A nullptr stands for an unset path, which is passed on as such and not as an empty string.
    const char *searchPath;
    std::string expectedFolder; // empty: not found
    // EACCES when the files found cannot be run, ENOENT when there is nothing that counts as a
    // program file.
    int expectedError;
};

void PrintTo(const LookupCase &lookup, std::ostream *out)
{
    *out << lookup.name;
}

class ProgramLookupTest : public ::testing::TestWithParam<LookupCase>
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(temporary.isValid());
        for (const char *folder : {"program", "bin1", "bin2", "work"})
            fs::create_directory(root / folder);
        // The working directory belongs to the whole process, so it is saved before the change.
        // TearDown restores it before the members are destroyed and the temporary folder is
        // removed.
        previousDirectory = fs::current_path();
        fs::current_path(root / "work");
    }

    void TearDown() override { fs::current_path(previousDirectory); }

    std::string expand(std::string text) const
    {
        // The search starts over after each replacement until no mark is left, so
        // "{root}/bin1:{root}/bin2" takes two rounds. The 6 is the length of "{root}", and the
        // root's own path must not contain that mark or the loop would not end.
        for (std::string::size_type at; (at = text.find("{root}")) != std::string::npos;)
            text.replace(at, 6, root.string());
        return text;
    }

    void place(const Placed &placed) const
    {
        const fs::path path = root / placed.folder / "TAPE.EXE";
        if (placed.kind == Kind::folder) {
            fs::create_directory(path);
            return;
        }
        writeStandInProgram(path, "", placed.kind == Kind::program ? fs::perms::owner_all : fs::perms::owner_read);
    }

    // Must stay above root, which is initialised from its path.
    const PrivateFolder temporary{"kobrant-lookup"};
    const fs::path root = temporary.folderPath();
    fs::path previousDirectory;
};

TEST_P(ProgramLookupTest, FindsTheProgramInItsFolderThenAlongThePathOnly)
{
    const LookupCase &lookup = GetParam();
    for (const Placed &placed : lookup.files)
        place(placed);
    // Kept in a variable because findProgram gets a pointer into it; the second test for nullptr
    // keeps an unset path apart from an empty one.
    const std::string searchPath = lookup.searchPath != nullptr ? expand(lookup.searchPath) : std::string();

    const SystemResult<std::string> found = findProgram("TAPE.EXE", expand(lookup.programFolder),
                                                        lookup.searchPath != nullptr ? searchPath.c_str() : nullptr);

    // A failed lookup must give an empty path along with its error. For a found one the full path
    // is compared, which shows which folder won: with an unrunnable file in program and a program
    // in bin2, the answer has to be the one in bin2.
    if (lookup.expectedFolder.empty()) {
        EXPECT_EQ(found.error, lookup.expectedError) << lookup.name;
        EXPECT_EQ(found.value, "") << lookup.name;
    } else {
        EXPECT_EQ(found.error, 0) << lookup.name;
        EXPECT_EQ(found.value, (root / lookup.expectedFolder / "TAPE.EXE").string()) << lookup.name;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ProgramLookupTest,
    ::testing::Values(
        LookupCase{"ProgramFolderFirst",
                   {{"program", Kind::program}, {"bin1", Kind::program}},
                   "{root}/program/",
                   "{root}/bin1",
                   "program",
                   0},
        LookupCase{"PathInItsOrder",
                   {{"bin1", Kind::program}, {"bin2", Kind::program}},
                   "{root}/program/",
                   "{root}/bin1:{root}/bin2",
                   "bin1",
                   0},
        LookupCase{
            "LaterPathEntry", {{"bin2", Kind::program}}, "{root}/program/", "{root}/bin1:{root}/bin2", "bin2", 0},
        LookupCase{"ProgramFolderWithoutSlash", {{"program", Kind::program}}, "{root}/program", nullptr, "program", 0},
        LookupCase{"NotWorkingDirectoryThroughEmptyOrRelativePathEntries",
                   {{"work", Kind::program}},
                   "{root}/program/",
                   ":.:./:TAPE:{root}/bin1::",
                   "",
                   ENOENT},
        LookupCase{"NotWorkingDirectoryThroughUnknownProgramFolder", {{"work", Kind::program}}, "", "", "", ENOENT},
        LookupCase{
            "NotWorkingDirectoryThroughRelativeProgramFolder", {{"work", Kind::program}}, ".", nullptr, "", ENOENT},
        LookupCase{"FileThatCannotRunIsPassedOver",
                   {{"program", Kind::plainFile}, {"bin2", Kind::program}},
                   "{root}/program/",
                   "{root}/bin1:{root}/bin2",
                   "bin2",
                   0},
        LookupCase{"OnlyFilesThatCannotRun",
                   {{"program", Kind::plainFile}, {"bin1", Kind::plainFile}},
                   "{root}/program/",
                   "{root}/bin1",
                   "",
                   EACCES},
        LookupCase{"FolderIsNoProgram", {{"program", Kind::folder}}, "{root}/program/", nullptr, "", ENOENT},
        LookupCase{"Nowhere", {}, "{root}/program/", "{root}/bin1:{root}/bin2", "", ENOENT},
        LookupCase{"UnsetPathLeavesProgramFolder", {{"bin1", Kind::program}}, "{root}/program/", nullptr, "", ENOENT}),
    [](const ::testing::TestParamInfo<LookupCase> &info) { return std::string(info.param.name); });

} // namespace
