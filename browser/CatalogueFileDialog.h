#pragma once

#include <QFileDialog>

#include <optional>
#include <string>

class QWidget;

// The path of the catalogue file last chosen, whether or not its load succeeded; empty at start.
extern std::string catalogueFileName;

// Sets `dialog` up to start from `mask`: a pattern in its last component (as in /backups/*.dir)
// opens that folder with that filter; a file name opens on that file.
void startCatalogueDialogFrom(QFileDialog &dialog, const std::string &mask);

// The mask the catalogue file dialog starts from: `mask` when it names a folder of its own, one
// other than "/"; otherwise, once a catalogue has been loaded from `lastFolder`, the mask's
// pattern in that folder ("/*.dir" and "/backup" give "/backup/*.dir").
std::string catalogueDialogStart(const std::string &mask, const std::string &lastFolder);

// Qt's file dialog, centred on `owner` and started from `start` as startCatalogueDialogFrom starts
// it, to open an existing file or to save one: the full path of the file chosen, or nothing on
// Cancel.
std::optional<std::string> showFileDialog(QWidget *owner, const std::string &start, QFileDialog::AcceptMode mode);
// The open-file dialog for a catalogue file, started from `mask`.
std::optional<std::string> showCatalogueFileDialog(QWidget *owner, const std::string &mask);
