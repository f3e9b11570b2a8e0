#pragma once

#include "platform/UiInbox.h"
#include "platform/system/IThread.h"

#include <QObject>
#include <QString>

#include <cstdint>
#include <string>
#include <vector>

class IPushButton;
class IStaticText;

// Checks on a thread of its own whether a catalogue just shown fits its archive
// (catalogue/CatalogueFit.h), when the archive is a regular file that is a plain tar and the
// catalogue has block numbers, and shows below the tree what does not fit, with the button that
// lists the archive anew. A tape, a compressed archive, a catalogue without block numbers and a
// check that cannot tell show nothing.
class CatalogueFitCheck
{
public:
    CatalogueFitCheck(IStaticText &text, IPushButton &relist);
    ~CatalogueFitCheck();

    void start(const std::string &catalogue, const std::string &archive);
    // Stops a check still running and hides what the last one showed.
    void clear();
    bool isRunning() const { return thread.isRunning(); }
    // The archive the last check found the catalogue does not fit; empty when none.
    const std::string &misfitArchive() const { return archiveShown; }

private:
    struct Finding
    {
        std::uint64_t run = 0;
        QString message;
        std::string archive;
    };

    void check(const std::string &catalogue, const std::string &archive, std::uint64_t run,
               const IThread::StopSignal &stop);
    // Shows what the check found, on the user-interface thread.
    void show(std::vector<Finding> &found);

    IStaticText &text;
    IPushButton &relist;
    IThread thread;
    std::string archiveShown;
    // Counts the checks started and cleared: a finding of an older check is not shown.
    std::uint64_t runs = 0;
    // What a check found, on its way to the user-interface thread; a stop never waits for that
    // thread.
    UiInbox<Finding> findings;
};

// The text that tells that `catalogue` does not fit `archive`: block `block` holds `found`, not
// `expected` (found empty: no member header).
QString misfitText(const std::string &catalogue, const std::string &archive, std::uint64_t block,
                   const std::string &expected, const std::string &found);
