#pragma once

#include "browser/ArchiveListing.h"
#include "platform/system/IThread.h"

#include <optional>
#include <string>

class IFrameWindow;
class IStaticText;
class QProgressBar;

// The browser's way from an archive to its catalogue, on the loader thread: tells a file picked
// for a catalogue that is an archive (catalogue/ArchiveSignature.h), asks whether to list it,
// lists it with ArchiveListing into the place catalogueDestinationFor gives, showing the bytes
// read in the browser's progress bar and loading text, and reports what went wrong in a message
// box. A tape is rewound before and after its listing with TAPE.EXE REWIND.
class ArchiveCatalogueMaker
{
public:
    ArchiveCatalogueMaker(IFrameWindow &browser, QProgressBar &bar, IStaticText &text);

    // Whether `path` is a regular file whose first bytes are an archive's; a file that cannot be
    // opened or read is none (the catalogue load reports it).
    static bool isArchive(const std::string &path);

    // Asks whether to list the archive `path`: its catalogue's path once made, or nothing when
    // the user declined, the listing was stopped or failed (and was reported).
    std::optional<std::string> offerListing(const std::string &path, const IThread::StopSignal &stop);
    // Lists the archive `path` without asking.
    std::optional<std::string> list(const std::string &path, const IThread::StopSignal &stop);
    // Rewinds the tape `device`, lists it and rewinds it again.
    std::optional<std::string> readTape(const std::string &device, const IThread::StopSignal &stop);

private:
    void showProgress(bool shown);
    bool rewind(const std::string &device);

    IFrameWindow &browser;
    QProgressBar &bar;
    IStaticText &text;
};
