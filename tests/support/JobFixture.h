#pragma once

#include "platform/system/PrivateFolder.h"
#include "platform/system/UniqueFd.h"
#include "tests/support/JobStandIns.h"
#include "tests/support/ProgramStateGuard.h"

#include <gtest/gtest.h>

#include <filesystem>

// What a test of a job stands on, for its fixture to derive from: below a private folder `root`,
// the program folder of the companion stand-ins (standIns), the folder the job works in, and the
// list folder, held open as the job's (listFolderDescriptor); a device that can be read as TAPE.
// The program-wide state, the current folder and the list folder are given back when it ends.
class JobFixture : public testing::Test
{
protected:
    // The private folder's name begins with `folderPrefix`.
    explicit JobFixture(const char *folderPrefix);

    void SetUp() override;
    // Called by the derived fixture's own once its job has ended.
    void TearDown() override;

    std::filesystem::path workFolder() const { return root / "work"; }

    // The job left nothing behind: no list file, no stop and no close waiting.
    void expectTidy() const;

    // First: windows need the library's templates.
    const ProgramStateGuard programState;
    const PrivateFolder temporary;
    const std::filesystem::path root;
    const JobStandIns standIns{root};
    const std::filesystem::path listFileName;
    UniqueFd listFolder;
    // The current folder before the test, which the job changes.
    std::filesystem::path previousDirectory;
};
