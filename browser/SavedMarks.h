#pragma once

#include "browser/EntryMarker.h"
#include "platform/IPushButton.h"

#include <QObject>

#include "browser/MarkedNamesReader.h"

#include <functional>
#include <optional>
#include <string>

class ICnrCtl;
class IFrameWindow;
class QWidget;

// Save marks… and Load marks…: the browser's marks kept in a file of the list file's lines and
// escapes, and read back into the tree of the catalogue shown. Loading marks every entry the file
// names as the user's toggles would, in steps between which the window answers; what is marked
// already stays marked, and the lines that name nothing in the catalogue are counted in a message.
// User-interface thread.
class SavedMarks : public QObject
{
public:
    // What picks the file, given the owner, whether it is to be saved, and where to start: the path
    // chosen, or nothing on Cancel. Qt's file dialog unless a test answers it.
    using FileChooser =
        std::function<std::optional<std::string>(QWidget *owner, bool saving, const std::string &start)>;

    SavedMarks(IFrameWindow &browser, ICnrCtl &container);

    // Saving needs a mark, loading a catalogue; neither while the catalogue loads or marks load.
    void enableFor(bool catalogueShown, bool anythingMarked, bool catalogueLoading);
    // Asks for the file, then saves into it or loads from it.
    void save(const std::string &catalogueFile);
    void load(const std::string &catalogueFile);
    // Marks what is left of a load at once: the catalogue is about to change.
    void finish() { marker.finish(); }
    bool isLoading() const { return marker.isRunning(); }

    FileChooser fileChooser;
    IPushButton saveButton;
    IPushButton loadButton;

private:
    void saveTo(const std::string &path);
    void loadFrom(const std::string &path);
    void reportUnknownNames(const std::string &path);

    IFrameWindow &browser;
    ICnrCtl &container;
    MarkedNamesReader reader;
    EntryMarker marker;
    // What the browser showed at the last enableFor.
    bool shown = false;
    bool anythingMarked = false;
    bool loading = false;
};

// Where the file dialog of saved marks starts: beside the catalogue file, named after it
// ("/backups/home.dir" gives "/backups/home.marks"); the working folder when no catalogue is shown.
std::string savedMarksStart(const std::string &catalogueFile);
