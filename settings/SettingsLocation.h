#pragma once

#include <string>
#include <vector>

// Where Kobrant.ini is kept. Beside the program when the program's folder is writable, as in a
// build's program folder or a copy in a user's own folder; when it is not, in the user's
// configuration folder, and the one beside the program only serves until the user saves their own.
// An installed program (its folder below /usr) never keeps options in its folder, whoever runs it,
// root too: each user's are in their configuration folder, and an administrator's default for
// everyone is /etc/kobrant/Kobrant.ini, read while a user has saved none and never written.
struct SettingsLocation
{
    // Read at start in this order; the first that reads whole is taken.
    std::vector<std::string> readPaths;
    // Where Save writes. Folders missing above it are made, private to the user. Empty when
    // there is nowhere to write: an installed program run with neither HOME nor XDG_CONFIG_HOME.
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
