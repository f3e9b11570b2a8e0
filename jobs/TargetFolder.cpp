/*
 * Checks the folder that files are to be written to and builds the questions to ask about it. The
 * system folder test judges the path as written and then with its links resolved.
 * ExistingFileCounter opens the folder once and looks up every path relative to that descriptor,
 * and the question functions fill counts and the folder's path into resource strings.
 */
#include "jobs/TargetFolder.h"

#include "platform/IResourceLibrary.h"

#include <QLocale>

#include <algorithm>
#include <array>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr int createFolderString = 451;
constexpr int systemFolderString = 454;
constexpr int existingFilesString = 455;
constexpr int oneFileString = 459;
constexpr int filesString = 460;

constexpr std::array<std::string_view, 9> systemFolders = {"/",    "/usr", "/etc",  "/var", "/boot",
                                                           "/bin", "/lib", "/sbin", "/opt"};

bool namesSystemFolder(const std::string &folder)
{
    // lexically_normal() works on the text alone and keeps a slash at the end: "/usr/lib/../"
    // becomes "/usr/", which the loop below shortens to "/usr". The size test there keeps the root
    // as "/".
    std::string normal = std::filesystem::path(folder).lexically_normal().string();
    while (normal.size() > 1 && normal.back() == '/')
        normal.pop_back();
    // Two slashes at the start may mean something else to POSIX, but not on Linux.
    while (normal.starts_with("//"))
        normal.erase(0, 1);
    // Only a whole path matches, so "/usr/local" is not a system folder.
    return std::ranges::find(systemFolders, normal) != systemFolders.end();
}

QString local(const std::string &text)
{
    return QString::fromLocal8Bit(text);
}

QString countText(std::uint64_t count)
{
    return IResourceLibrary::locale().toString(static_cast<qulonglong>(count));
}

} // namespace

SystemResult<void> folderWriteError(const std::string &folder)
{
    // access() judges by the real user ID, not the effective one.
    return ::access(folder.c_str(), W_OK) == 0 ? SystemResult<void>::success() : SystemResult<void>::failure(errno);
}

bool isSystemFolder(const std::string &folder)
{
    // The written form goes first because resolving can lose a match: where /bin is a link to
    // /usr/bin, it resolves to a path that is not in the list.
    if (namesSystemFolder(folder))
        return true;
    char resolved[PATH_MAX];
    // realpath() fails for a folder that does not exist, which is then judged by its written form
    // alone.
    return ::realpath(folder.c_str(), resolved) != nullptr && namesSystemFolder(resolved);
}

ExistingFileCounter::ExistingFileCounter(const std::string &folder)
    : folder(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC))
{}

void ExistingFileCounter::countFile(std::string_view directoryPath, std::string_view fileName)
{
    if (!folder.valid())
        return;
    // The directory path brings its own slash: "docs/" and "a.txt" give "docs/a.txt".
    name.assign(directoryPath).append(fileName);
    struct stat status
    {};
    // A link counts even when its target is gone. A lookup that fails for whatever reason counts
    // as no file.
    if (::fstatat(folder.get(), name.c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0 && !S_ISDIR(status.st_mode))
        ++existing;
}

bool ExistingFileCounter::mayHoldFiles(std::string_view directoryPath)
{
    if (!folder.valid())
        return false;
    // fstatat() would fail on an empty path, so the folder itself is answered here.
    if (directoryPath.empty())
        return true;
    // The path ends in "/", so that a link on the way is followed, as the lookup of a file below
    // it follows it.
    name.assign(directoryPath);
    struct stat status
    {};
    return ::fstatat(folder.get(), name.c_str(), &status, 0) == 0 && S_ISDIR(status.st_mode);
}

QString createFolderQuestion(const std::string &folder)
{
    return IResourceLibrary::loadString(createFolderString).arg(local(folder));
}

QString systemFolderQuestion(std::uint64_t files, const std::string &folder)
{
    const QString count = files == 1 ? IResourceLibrary::loadString(oneFileString)
                                     : IResourceLibrary::loadString(filesString).arg(countText(files));
    // Both values go in with one arg() call, so that a "%1" or "%2" in the folder's name is not
    // taken for a placeholder.
    return IResourceLibrary::loadString(systemFolderString).arg(count, local(folder));
}

QString existingFilesQuestion(std::uint64_t existing, const std::string &folder)
{
    return IResourceLibrary::loadString(existingFilesString).arg(countText(existing), local(folder));
}
