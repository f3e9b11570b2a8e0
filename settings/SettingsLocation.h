#pragma once

#include <string>
#include <vector>

// Where Kobrant.ini is kept. Beside the program when the program's folder is writable, as in a
// build's program folder or a copy in a user's own folder. An installed program's folder is not
// writable by its users, so there the file is kept in the user's configuration folder, and the
// one beside the program, which an administrator may have left there, only serves until the
// user saves their own.
struct SettingsLocation
{
    // Read at start in this order; the first that reads whole is taken.
    std::vector<std::string> readPaths;
    // Where Save writes. Folders missing above it are made, private to the user.
    std::string writePath;

    bool operator==(const SettingsLocation &) const = default;
};

// The user's configuration folder for Kobrant, with its trailing "/": "kobrant/" in
// XDG_CONFIG_HOME, or in HOME's ".config" when XDG_CONFIG_HOME is unset, empty or not an absolute
// path. Empty when neither gives an absolute path. Null stands for an unset variable.
std::string userSettingsFolder(const char *home, const char *xdgConfigHome);

// The choice, from the program's folder (with its trailing "/"), whether it is writable, and the
// user's configuration folder (empty when there is none, which leaves the program's folder).
SettingsLocation chooseSettingsLocation(const std::string &programFolder, bool programFolderWritable,
                                        const std::string &userFolder);

// True when the user may make and replace files in `folder`.
bool isWritableFolder(const std::string &folder);
