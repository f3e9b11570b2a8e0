#include "jobs/TargetFolder.h"

#include "browser/DirectoryItem.h"
#include "browser/MarkWalk.h"
#include "catalogue/Catalogue.h"
#include "platform/ICnrCtl.h"
#include "platform/IResourceLibrary.h"
#include "platform/system/UniqueFd.h"

#include <QLocale>

#include <array>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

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
    std::string normal = std::filesystem::path(folder).lexically_normal().string();
    while (normal.size() > 1 && normal.back() == '/')
        normal.pop_back();
    // Two slashes at the start may mean something else to POSIX, but not on Linux.
    while (normal.starts_with("//"))
        normal.erase(0, 1);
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

// Counts the files that exist below the folder open as `folder`, by their catalogue paths.
class ExistingFileCounter
{
public:
    explicit ExistingFileCounter(int folder) : folder(folder) {}

    // The file `name` in the directory whose path is `directoryPath`.
    void countFile(std::string_view directoryPath, std::string_view fileName)
    {
        name.assign(directoryPath).append(fileName);
        struct stat status
        {};
        if (::fstatat(folder, name.c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0 && !S_ISDIR(status.st_mode))
            ++existing;
    }

    // Every file below `directory`, whose path is `path` ("docs/" or "" for the top).
    void countBelow(const CatalogueDirectory &directory, std::string path)
    {
        std::vector<std::pair<const CatalogueDirectory *, std::string>> pending{{&directory, std::move(path)}};
        while (!pending.empty()) {
            auto [next, nextPath] = std::move(pending.back());
            pending.pop_back();
            for (const CatalogueFile &file : next->files)
                countFile(nextPath, file.name);
            for (const CatalogueDirectory &subdirectory : next->subdirectories)
                pending.emplace_back(&subdirectory, nextPath + subdirectory.name + '/');
        }
    }

    std::uint64_t count() const { return existing; }

private:
    const int folder;
    std::string name;
    std::uint64_t existing = 0;
};

} // namespace

SystemResult<void> folderWriteError(const std::string &folder)
{
    return ::access(folder.c_str(), W_OK) == 0 ? SystemResult<void>::success() : SystemResult<void>::failure(errno);
}

bool isSystemFolder(const std::string &folder)
{
    if (namesSystemFolder(folder))
        return true;
    char resolved[PATH_MAX];
    return ::realpath(folder.c_str(), resolved) != nullptr && namesSystemFolder(resolved);
}

std::uint64_t countExistingFiles(const ICnrCtl &container, const std::string &folder)
{
    const UniqueFd directory(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!directory.valid())
        return 0;
    ExistingFileCounter counter(directory.get());
    forEachMarked(
        container,
        [&counter](std::string_view directoryPath, const BrowserItem &file) {
            counter.countFile(directoryPath, file.text());
            return true;
        },
        [&counter](std::string_view path, const DirectoryItem &marked) {
            counter.countBelow(marked.catalogueDirectory(), std::string(path));
            return true;
        });
    return counter.count();
}

QString createFolderQuestion(const std::string &folder)
{
    return IResourceLibrary::loadString(createFolderString).arg(local(folder));
}

QString systemFolderQuestion(std::uint64_t files, const std::string &folder)
{
    const QString count = files == 1 ? IResourceLibrary::loadString(oneFileString)
                                     : IResourceLibrary::loadString(filesString).arg(countText(files));
    return IResourceLibrary::loadString(systemFolderString).arg(count, local(folder));
}

QString existingFilesQuestion(std::uint64_t existing, const std::string &folder)
{
    return IResourceLibrary::loadString(existingFilesString).arg(countText(existing), local(folder));
}
