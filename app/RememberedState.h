#pragma once

#include "browser/RecentCatalogues.h"

#include <optional>
#include <string>
#include <vector>

// What Kobrant keeps of one run for the next, apart from the options of Kobrant.ini: in
// kobrant.conf, an INI file in the user's configuration folder. Paths are kept byte for byte.
struct WindowPlace
{
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;

    bool operator==(const WindowPlace &) const = default;
};

struct RememberedState
{
    // The archive chosen in the main window when it was not the one TAPE names; empty for none.
    std::string archive;
    // The folder of the catalogue loaded last; empty for none.
    std::string catalogueFolder;
    std::optional<WindowPlace> mainWindow;
    std::optional<WindowPlace> browserWindow;
    // The widths of the browser's columns, from the first.
    std::vector<int> browserColumnWidths;
    // The catalogues loaded last, newest first, at most mostRecentCatalogues, each catalogue once.
    std::vector<RecentCatalogue> recentCatalogues;

    bool operator==(const RememberedState &) const = default;
};

// The program-wide record: read at start, written when the main window has closed.
extern RememberedState rememberedState;

// The largest kobrant.conf that is read; a larger one is no file of Kobrant's and is ignored.
inline constexpr long long maxRememberedStateFileSize = 64 * 1024;

// kobrant.conf in the user's configuration folder (SettingsLocation.h) for HOME and
// XDG_CONFIG_HOME; empty when there is none. Null stands for an unset variable.
std::string rememberedStatePath(const char *home, const char *xdgConfigHome);

// The state kept in the file `path`. Whatever cannot be taken as it stands falls back to its
// default: the whole file when it is missing, no regular file, larger than
// maxRememberedStateFileSize or no INI file; a value of the wrong kind, a path that is empty,
// relative (the catalogue folder), holds a zero byte or is longer than a path can be, a window
// place without room, widths outside 1 to 10,000 pixels, and a recent catalogue whose catalogue
// path is no absolute path, whose archive is neither empty nor one, or that is there already,
// one by one.
RememberedState readRememberedState(const std::string &path);
// Writes `state` to `path`, replacing the file whole, after making the folders missing above it
// open to the user only. False when it could not be written.
bool writeRememberedState(const std::string &path, const RememberedState &state);

// The program-wide record from and to the user's kobrant.conf.
void loadRememberedState();
bool saveRememberedState();
