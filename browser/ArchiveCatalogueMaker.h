#pragma once

#include "browser/ArchiveListing.h"
#include "platform/system/IThread.h"

#include <functional>
#include <streambuf>
#include <string>

class IFrameWindow;
class IStaticText;
class QProgressBar;

// The browser's way from an archive to its catalogue, on the loader thread: tells a file picked
// for a catalogue that is an archive (catalogue/ArchiveSignature.h), asks whether to list it,
// lists it with ArchiveListing into the place catalogueDestinationFor gives, showing the bytes
// read in the browser's progress bar and loading text, and reports what went wrong in a message
// box. The listing is handed to a Reader as it arrives. A tape is rewound before and after its
// listing with TAPE.EXE REWIND.
class ArchiveCatalogueMaker
{
public:
    ArchiveCatalogueMaker(IFrameWindow &browser, QProgressBar &bar, IStaticText &text);

    // Whether `path` is a regular file whose first bytes are an archive's; a file that cannot be
    // opened or read is none (the catalogue load reports it).
    static bool isArchive(const std::string &path);

    // Reads the archiver's `listing` while it arrives, for the catalogue file `catalogue`; then
    // calls `listed` once, which reads what is left of the listing, waits for the archiver and
    // tells whether the catalogue file was made. Gives what the reader made of it.
    using Reader =
        std::function<bool(const std::string &catalogue, std::streambuf &listing, const std::function<bool()> &listed)>;

    // Asks whether to list the archive `path` and lists it into `read`: what `read` gave, or false
    // when the user declined or the listing could not start (which was reported); a listing that
    // failed is reported once `read` has returned.
    bool offerListing(const std::string &path, const IThread::StopSignal &stop, const Reader &read);
    // Lists the archive `path` without asking.
    bool list(const std::string &path, const IThread::StopSignal &stop, const Reader &read);
    // Rewinds the tape `device`, lists it and rewinds it again before the reader's tree is shown:
    // a failing rewind leaves the listing unread or unshown.
    bool readTape(const std::string &device, const IThread::StopSignal &stop, const Reader &read);

private:
    void showProgress(bool shown);
    void report(const std::string &path, const ArchiveListing::Result &result);
    bool rewind(const std::string &device);

    IFrameWindow &browser;
    QProgressBar &bar;
    IStaticText &text;
};
