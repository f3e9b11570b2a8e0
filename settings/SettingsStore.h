#pragma once

#include "settings/Settings.h"
#include "settings/SettingsLocation.h"

#include <string>

// Kobrant.ini: a binary file with no header, all numbers 32-bit little-endian:
// useCatalogue, optionP, optionPP, verbose, compare, blockingFactor, rewindTape, optionFat,
// optionBuffered; then the mask length (bytes + 1), the mask and a zero byte; then the
// directory length (bytes + 1), the directory and a zero byte. Bytes after that are ignored.

// Results of loadSettings.
enum class SettingsLoad { loaded = 0, notOpened = 1, shortRead = 2 };
// Results of writeSettings.
enum class SettingsWrite { written = 0, notOpened = 1, writeFailed = 2 };

// The largest stored string length, its zero byte included: a path of the longest the system
// takes (PATH_MAX). A longer one marks a damaged file, and a record with a longer string is not
// saved, so that a saved file always reads back.
inline constexpr unsigned maxStoredStringLength = 4096;

// The file's bytes for a record.
std::string encodeSettings(const Settings &record);
// Decodes a file's bytes into `record`; false (and `record` untouched) when the bytes end early,
// a stored length is 0 or above maxStoredStringLength, or a stored string lacks its zero byte.
bool decodeSettings(const std::string &bytes, Settings &record);

// Reads the file at `path` into `record`, which stays untouched unless the whole file was read.
// notOpened when it cannot be opened or read or is not a regular file: a FIFO or a device in its
// place is opened without waiting and left alone.
SettingsLoad loadSettings(const std::string &path, Settings &record);
// Writes `record` to `path`: the bytes go into a new file beside it, which then replaces `path`,
// so a failed write leaves the old file as it was. notOpened when the new file cannot be made;
// writeFailed, with nothing written, when a string is too long to be read back.
SettingsWrite writeSettings(const std::string &path, const Settings &record);

// Makes each folder of `path` up to its last "/" that is missing, open to the user only. A folder
// that cannot be made shows when the file is opened.
void makeMissingFolders(const std::string &path);

// Reads the first file of `location.readPaths` that reads whole into `record`: loaded then;
// otherwise shortRead when one of them could be opened, notOpened when none, and `record` untouched.
SettingsLoad loadSettings(const SettingsLocation &location, Settings &record);
// Writes `record` to `location.writePath`, making the folders missing above it first, each open
// to the user only.
SettingsWrite writeSettings(const SettingsLocation &location, const Settings &record);

// The program-wide record, and Kobrant.ini where it is kept for the program's directory and the
// user's environment (HOME, XDG_CONFIG_HOME).
SettingsLocation settingsLocation();
SettingsLoad loadSettings();
void applyDefaultSettings();
SettingsWrite writeSettings();
