#include "tests/tools/tar/program/TarHarness.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

using namespace tarharness;
namespace fs = std::filesystem;

// A folder's default ACL, not the umask, decides the permissions of what is made in it. With -p
// the stored permissions are restored there all the same.
TEST(DefaultAcl, DoesNotKeepMinusPFromRestoringThePermissions)
{
    ScratchDirectory scratch;
    const fs::path tree = scratch.make("tree");
    writeFile(tree / "file", "contents");
    fs::permissions(tree / "file", fs::perms(0755));
    const fs::path archive = scratch / "a.tar";
    shell("tar -cf '" + archive.string() + "' file", tree);
    const fs::path target = scratch.make("target");
    if (run({"sh", "-c", "command -v setfacl >/dev/null && setfacl -d -m o::- \"$0\"", target.string()}).code != 0)
        GTEST_SKIP() << "setfacl or ACLs on the scratch folder are not there";

    const RunResult result = tarExe({"-p", "-x", "-f", archive.string()}, inDirectory(target));

    EXPECT_EQ(result.code, 0) << result.err;
    struct stat status = {};
    ASSERT_EQ(stat((target / "file").c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 07777, 0755u);
}

} // namespace
