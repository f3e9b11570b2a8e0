/*
 * Runs runTapeRewind with small shell scripts standing in for TAPE.EXE and compares the lines it
 * leaves in the window. A script is put into the program folder, a folder on the PATH, the working
 * directory or nowhere, which shows where the program is looked for and in which order. The
 * fixture changes state of the whole process, namely PATH, the working directory and the loaded
 * string table, and puts it back after the test.
 */
#include "jobs/TapeRewind.h"

#include "platform/IResourceLibrary.h"
#include "platform/system/PrivateFolder.h"
#include "tests/jobs/TestJobWindow.h"
#include "tests/support/JobStandIns.h"
#include "tests/support/StandInProgram.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <ostream>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

enum class Place { programFolder, pathFolder, workingDirectory, nowhere };

struct RewindCase
{
    const char *name;
    Place place;
    const char *script;
    fs::perms permissions;
    std::optional<int> reported; // the number after string 415, when that line is expected
};

void PrintTo(const RewindCase &rewind, std::ostream *out)
{
    *out << rewind.name;
}

class TapeRewindThreadedTest : public ::testing::TestWithParam<RewindCase>
{
protected:
    void SetUp() override
    {
        // The real string table when the program folder has it; the lines are checked either way.
        IResourceLibrary::load(QStringLiteral(KOBRANT_PROGRAM_DIR "/Kobrant.dll"));
        ASSERT_TRUE(temporary.isValid());
        for (const char *folder : {"program", "bin", "work"})
            fs::create_directory(root / folder);
        previousDirectory = fs::current_path();
        fs::current_path(root / "work");
        const char *path = std::getenv("PATH");
        // Copied into a string before setenv() runs, because the pointer from getenv() may not
        // outlive a change of the variable.
        previousPath = path != nullptr ? path : "";
        // PATH holds nothing but the test's own folder, so a tape program installed on the machine
        // cannot be found. The scripts therefore keep to commands built into the shell.
        setenv("PATH", (root / "bin").c_str(), 1);
    }

    void TearDown() override
    {
        setenv("PATH", previousPath.c_str(), 1);
        // The working directory is left here, before the fixture's members, the temporary folder
        // among them, are destroyed.
        fs::current_path(previousDirectory);
        IResourceLibrary::unload();
    }

    void placeStandIn(const fs::path &folder, const std::string &script, fs::perms permissions) const
    {
        writeStandInProgram(folder / "TAPE.EXE", script, permissions);
    }

    fs::path folderOf(Place place) const
    {
        switch (place) {
        case Place::programFolder:
            return root / "program";
        case Place::pathFolder:
            return root / "bin";
        case Place::workingDirectory:
        case Place::nowhere:
            break;
        }
        // Reached for the working directory, which SetUp made current. For `nowhere` the test does
        // not ask.
        return root / "work";
    }

    std::string programFolder() const { return (root / "program").string() + "/"; }

    TestJobWindow window;
    // Must stay declared before `root`, which is initialised from it.
    const PrivateFolder temporary{"kobrant-rewind"};
    const fs::path root = temporary.folderPath();
    fs::path previousDirectory;
    std::string previousPath;
};

TEST_P(TapeRewindThreadedTest, ReportsTheRewindAndAnyFailure)
{
    const RewindCase &rewind = GetParam();
    if (rewind.place != Place::nowhere)
        placeStandIn(folderOf(rewind.place), rewind.script, rewind.permissions);
    // A line already there shows that the rewind adds to the output and does not replace it.
    window.outputList().addAsLast(QStringLiteral("archiver output"));
    bool rewound = false;

    runTapeRewind(window, rewound, programFolder());

    QStringList expected{QStringLiteral("archiver output"), kobrantLine(414)};
    if (rewind.reported)
        expected.append(kobrantLine(415) + QString::number(*rewind.reported));
    EXPECT_EQ(window.lines(), expected);
    // True in the failing cases too, so the flag does not tell whether the rewind succeeded.
    EXPECT_TRUE(rewound);
}

constexpr fs::perms runnable = fs::perms::owner_all;

// A program ended by a signal reports 128 plus the signal's number: SIGTERM is 15, which gives
// 143. One that is not found or may not be executed reports -1. The script that checks its name
// and argument exits with 9 unless both are right, so the absence of a failure line is the proof.
INSTANTIATE_TEST_SUITE_P(
    Cases, TapeRewindThreadedTest,
    ::testing::Values(RewindCase{"Success", Place::programFolder, "exit 0", runnable, std::nullopt},
                      RewindCase{"Failure3", Place::programFolder, "exit 3", runnable, 3},
                      RewindCase{"DiedBySignal", Place::programFolder, "kill -TERM $$", runnable, 143},
                      RewindCase{"GetsOnlyTheRewindArgument", Place::programFolder,
                                 "[ \"${0##*/}\" = TAPE.EXE ] && [ $# = 1 ] && [ \"$1\" = REWIND ] || exit 9", runnable,
                                 std::nullopt},
                      RewindCase{"FoundAlongThePath", Place::pathFolder, "exit 0", runnable, std::nullopt},
                      RewindCase{"Missing", Place::nowhere, "", runnable, -1},
                      RewindCase{"CannotBeRun", Place::programFolder, "exit 0", fs::perms::owner_read, -1},
                      RewindCase{"NeverFromTheWorkingDirectory", Place::workingDirectory, "exit 0", runnable, -1}),
    [](const ::testing::TestParamInfo<RewindCase> &info) { return std::string(info.param.name); });

TEST_F(TapeRewindThreadedTest, TheProgramFolderComesBeforeThePath)
{
    placeStandIn(root / "program", "exit 0", runnable);
    placeStandIn(root / "bin", "exit 5", runnable);
    bool rewound = false;
    runTapeRewind(window, rewound, programFolder());
    EXPECT_EQ(window.lines(), QStringList{kobrantLine(414)});
}

} // namespace
