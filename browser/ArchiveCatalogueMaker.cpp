/*
 * Carries out a whole listing inside one call, with list() as the core: offerListing() puts a
 * question before it, and readTape() puts a rewind on either side of it. list() starts an
 * ArchiveListing and passes it to the caller's Reader as a stream buffer, along with a callback
 * that finishes the listing. Start and callback write to the same local result, which decides at
 * the end whether a message box appears. Progress reaches the bar and the text through
 * runOnUiThread.
 */
#include "browser/ArchiveCatalogueMaker.h"

#include "browser/CatalogueDestination.h"
#include "browser/EntryText.h"
#include "catalogue/ArchiveSignature.h"
#include "platform/IFrameWindow.h"
#include "platform/IMessageBox.h"
#include "platform/IResourceLibrary.h"
#include "platform/IStaticText.h"
#include "platform/UiThread.h"
#include "platform/system/ChildProcess.h"
#include "platform/system/ErrorText.h"
#include "platform/system/FileIo.h"
#include "platform/system/ProgramDirectory.h"
#include "platform/system/ProgramLookup.h"

#include <QProgressBar>

#include <optional>

#include <sys/stat.h>

namespace {

// Numbers of the texts that loadString gives; their place markers must suit the arg() calls below,
// such as name, bytes read and size for listingString.
constexpr int askToListString = 630;
constexpr int listingString = 631;
constexpr int readingTapeString = 632;
constexpr int noPlaceString = 633;
constexpr int cannotListString = 634;
constexpr int listingFailedString = 635;
constexpr int rewindFailedString = 638;

// The progress bar counts in KiB, so that an archive of any size fits its int range.
constexpr std::uint64_t barUnit = 1024;

QString shownName(const std::string &path)
{
    // For "/home/a/x.tar" the last slash is at 7, so the name starts at 8: "x.tar". Without a
    // slash, rfind gives npos, which wraps to 0 when 1 is added, and the whole path is shown.
    return QString::fromLocal8Bit(path.substr(path.rfind('/') + 1));
}

} // namespace

ArchiveCatalogueMaker::ArchiveCatalogueMaker(IFrameWindow &browser, QProgressBar &bar, IStaticText &text)
    : browser(browser), bar(bar), text(text)
{
    // The widgets are touched directly here, not through runOnUiThread, so construction belongs on
    // the user-interface thread.
    bar.hide();
    text.hide();
}

bool ArchiveCatalogueMaker::isArchive(const std::string &path)
{
    // Only a regular file is looked at: a pipe is read once, by the catalogue load, and opening
    // it here would let its writer start and then lose its reader.
    struct stat status
    {};
    // stat() follows symbolic links, so a link to a regular file is looked at too.
    if (::stat(path.c_str(), &status) != 0 || !S_ISREG(status.st_mode))
        return false;
    const SystemResult<std::string> first = readRegularFile(path, archiveSignatureLength);
    return first.succeeded() && archiveSignatureOf(first.value) != ArchiveSignature::none;
}

bool ArchiveCatalogueMaker::offerListing(const std::string &path, const IThread::StopSignal &stop, const Reader &read)
{
    if (!IMessageBox(browser.widget()).ask(IResourceLibrary::loadString(askToListString).arg(shownName(path))))
        return false;
    return list(path, stop, read);
}

bool ArchiveCatalogueMaker::list(const std::string &path, const IThread::StopSignal &stop, const Reader &read)
{
    const std::string destination = catalogueDestinationFor(path);
    // Reported here because no ArchiveListing exists yet whose result report() could show.
    if (destination.empty()) {
        IMessageBox(browser.widget())
            .show(IResourceLibrary::loadString(noPlaceString).arg(QString::fromLocal8Bit(path)),
                  IMessageBox::Style::error);
        return false;
    }
    showProgress(true);
    const QString name = shownName(path);
    // Both lambdas capture by reference, `done` and `size` included, so they rely on runOnUiThread
    // returning only after its work has run.
    ArchiveListing listing(path, destination, stop, [&](std::uint64_t done, std::optional<std::uint64_t> size) {
        runOnUiThread([&] {
            if (size) {
                // 10 MiB give a range of 0 to 10240, and 3 MiB read put the bar at 3072. The min()
                // keeps the value within the range should the offset pass the size taken at the
                // start.
                bar.setRange(0, static_cast<int>(*size / barUnit));
                bar.setValue(static_cast<int>(std::min(done, *size) / barUnit));
                text.setText(
                    IResourceLibrary::loadString(listingString).arg(name, readableSize(done), readableSize(*size)));
            } else {
                // With no size to measure against, an empty range makes Qt show a busy bar.
                bar.setRange(0, 0);
                text.setText(IResourceLibrary::loadString(readingTapeString).arg(name, readableSize(done)));
            }
        });
    });
    ArchiveListing::Result result = listing.start();
    bool made = false;
    // A start that failed skips the reader, so `made` stays false and `result` keeps the reason
    // for report().
    if (result.outcome == ArchiveListing::Result::Outcome::made)
        made = read(destination, listing, [&] {
            result = listing.finish();
            // The bar goes before the tree comes back.
            showProgress(false);
            return result.outcome == ArchiveListing::Result::Outcome::made;
        });
    // Needed when the start failed or the reader never called back; after the callback it merely
    // hides again.
    showProgress(false);
    report(path, result);
    return made;
}

void ArchiveCatalogueMaker::report(const std::string &path, const ArchiveListing::Result &result)
{
    const IMessageBox box(browser.widget());
    const QString name = shownName(path);
    using Outcome = ArchiveListing::Result::Outcome;
    switch (result.outcome) {
    // A stop was the user's own wish or part of closing down, so like success it brings no
    // message.
    case Outcome::made:
    case Outcome::stopped:
        return;
    case Outcome::cannotStart:
        // The name goes in before the reason, which names the path: a "%1" in it stays as it is.
        box.show(IResourceLibrary::loadString(cannotListString).arg(name) + QStringLiteral("\n\n") +
                     QString::fromLocal8Bit(failureText(path, result.error)),
                 IMessageBox::Style::error);
        return;
    case Outcome::failed:
        box.show(IResourceLibrary::loadString(listingFailedString).arg(name, QString::number(result.resultCode)),
                 IMessageBox::Style::error);
        return;
    }
}

bool ArchiveCatalogueMaker::readTape(const std::string &device, const IThread::StopSignal &stop, const Reader &read)
{
    if (!rewind(device))
        return false;
    // The tape is rewound again once its listing has ended, before its tree is shown: a failing
    // rewind loads nothing.
    std::optional<bool> rewound;
    const bool shown = list(
        device, stop, [&](const std::string &catalogue, std::streambuf &listing, const std::function<bool()> &listed) {
            return read(catalogue, listing, [&] {
                const bool made = listed();
                // Runs only after listed() has waited for the archiver, which by then no longer
                // holds the device. It is a statement of its own, not part of the && below, so
                // that a failed listing is rewound too.
                rewound = rewind(device);
                return made && *rewound;
            });
        });
    // Still empty when list() ended without the callback, for example because the archiver could
    // not start. The listing object is gone by now, and its destructor has ended any archiver left
    // running.
    if (!rewound)
        rewound = rewind(device);
    return shown && *rewound;
}

bool ArchiveCatalogueMaker::rewind(const std::string &device)
{
    const SystemResult<std::string> program = findProgram("TAPE.EXE", programDirectory, std::getenv("PATH"));
    // A program that was not found becomes a failed result, so both cases share the message below,
    // which shows -1 when there is no exit code.
    const SystemResult<int> result = program.succeeded() ? runProgram(program.value, {"REWIND"}, {"TAPE=" + device})
                                                         : SystemResult<int>::failure(program.error);
    if (result.succeeded() && result.value == 0)
        return true;
    IMessageBox(browser.widget())
        .show(IResourceLibrary::loadString(rewindFailedString)
                  .arg(QString::fromLocal8Bit(device), QString::number(result.succeeded() ? result.value : -1)),
              IMessageBox::Style::error);
    return false;
}

void ArchiveCatalogueMaker::showProgress(bool shown)
{
    // Clears the state the last listing left, on showing as on hiding; until the first progress
    // report the bar is busy and the text empty.
    runOnUiThread([this, shown] {
        bar.setRange(0, 0);
        bar.setValue(0);
        bar.setVisible(shown);
        text.setText(QString());
        text.show(shown);
    });
}
