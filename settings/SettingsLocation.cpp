/*
 * Works out, mostly from strings, where the options are read from and where they are saved.
 * Folders and file names are joined by plain concatenation, so a folder must end in "/" or be
 * empty. Only isWritableFolder asks the file system.
 */
#include "settings/SettingsLocation.h"

#include <unistd.h>

namespace {

const char fileName[] = "Kobrant.ini";
// Installed programs live below this folder; their administrator's default options in the file.
const char installedFolder[] = "/usr/";
const char administratorSettingsFile[] = "/etc/kobrant/Kobrant.ini";

bool isAbsolute(const char *path)
{
    return path != nullptr && path[0] == '/';
}

std::string withTrailingSlash(std::string folder)
{
    // `back()` needs a non-empty string; both callers pass only paths that isAbsolute has
    // accepted.
    if (folder.back() != '/')
        folder.push_back('/');
    return folder;
}

bool isInstalledProgramFolder(const std::string &programFolder)
{
    return programFolder.starts_with(installedFolder);
}

} // namespace

std::string userSettingsFolder(const char *home, const char *xdgConfigHome)
{
    if (isAbsolute(xdgConfigHome))
        return withTrailingSlash(xdgConfigHome) + "kobrant/";
    if (isAbsolute(home))
        return withTrailingSlash(home) + ".config/kobrant/";
    return {};
}

SettingsLocation chooseSettingsLocation(const std::string &programFolder, bool programFolderWritable,
                                        const std::string &userFolder)
{
    // Comes before the test for writability, so that root, who can write below /usr, still gets a
    // file of their own.
    if (isInstalledProgramFolder(programFolder)) {
        if (userFolder.empty())
            return {{administratorSettingsFile}, {}};
        const std::string userFile = userFolder + fileName;
        return {{userFile, administratorSettingsFile}, userFile};
    }
    const std::string besideProgram = programFolder + fileName;
    if (programFolderWritable || userFolder.empty())
        return {{besideProgram}, besideProgram};
    const std::string userFile = userFolder + fileName;
    return {{userFile, besideProgram}, userFile};
}

bool isWritableFolder(const std::string &folder)
{
    // Making a file in a folder takes search permission as well as write permission.
    return access(folder.empty() ? "." : folder.c_str(), W_OK | X_OK) == 0;
}
