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

#include <sys/stat.h>

namespace {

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
    return QString::fromLocal8Bit(path.substr(path.rfind('/') + 1));
}

} // namespace

ArchiveCatalogueMaker::ArchiveCatalogueMaker(IFrameWindow &browser, QProgressBar &bar, IStaticText &text)
    : browser(browser), bar(bar), text(text)
{
    bar.hide();
    text.hide();
}

bool ArchiveCatalogueMaker::isArchive(const std::string &path)
{
    // Only a regular file is looked at: a pipe is read once, by the catalogue load, and opening
    // it here would let its writer start and then lose its reader.
    struct stat status
    {};
    if (::stat(path.c_str(), &status) != 0 || !S_ISREG(status.st_mode))
        return false;
    const SystemResult<std::string> first = readRegularFile(path, archiveSignatureLength);
    return first.succeeded() && archiveSignatureOf(first.value) != ArchiveSignature::none;
}

std::optional<std::string> ArchiveCatalogueMaker::offerListing(const std::string &path, const IThread::StopSignal &stop)
{
    if (!IMessageBox(browser.widget()).ask(IResourceLibrary::loadString(askToListString).arg(shownName(path))))
        return std::nullopt;
    return list(path, stop);
}

std::optional<std::string> ArchiveCatalogueMaker::list(const std::string &path, const IThread::StopSignal &stop)
{
    const IMessageBox box(browser.widget());
    const std::string destination = catalogueDestinationFor(path);
    if (destination.empty()) {
        box.show(IResourceLibrary::loadString(noPlaceString).arg(QString::fromLocal8Bit(path)),
                 IMessageBox::Style::error);
        return std::nullopt;
    }
    showProgress(true);
    const QString name = shownName(path);
    const ArchiveListing::Result result =
        ArchiveListing(path, destination).run(stop, [&](std::uint64_t read, std::optional<std::uint64_t> size) {
            runOnUiThread([&] {
                if (size) {
                    bar.setRange(0, static_cast<int>(*size / barUnit));
                    bar.setValue(static_cast<int>(std::min(read, *size) / barUnit));
                    text.setText(
                        IResourceLibrary::loadString(listingString).arg(name, readableSize(read), readableSize(*size)));
                } else {
                    bar.setRange(0, 0);
                    text.setText(IResourceLibrary::loadString(readingTapeString).arg(name, readableSize(read)));
                }
            });
        });
    showProgress(false);
    using Outcome = ArchiveListing::Result::Outcome;
    switch (result.outcome) {
    case Outcome::made:
        return destination;
    case Outcome::stopped:
        return std::nullopt;
    case Outcome::cannotStart:
        // The name goes in before the reason, which names the path: a "%1" in it stays as it is.
        box.show(IResourceLibrary::loadString(cannotListString).arg(name) + QStringLiteral("\n\n") +
                     QString::fromLocal8Bit(failureText(path, result.error)),
                 IMessageBox::Style::error);
        return std::nullopt;
    case Outcome::failed:
        box.show(IResourceLibrary::loadString(listingFailedString).arg(name, QString::number(result.resultCode)),
                 IMessageBox::Style::error);
        return std::nullopt;
    }
    return std::nullopt;
}

std::optional<std::string> ArchiveCatalogueMaker::readTape(const std::string &device, const IThread::StopSignal &stop)
{
    if (!rewind(device))
        return std::nullopt;
    std::optional<std::string> made = list(device, stop);
    if (!rewind(device))
        return std::nullopt;
    return made;
}

bool ArchiveCatalogueMaker::rewind(const std::string &device)
{
    const SystemResult<std::string> program = findProgram("TAPE.EXE", programDirectory, std::getenv("PATH"));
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
    runOnUiThread([this, shown] {
        bar.setRange(0, 0);
        bar.setValue(0);
        bar.setVisible(shown);
        text.setText(QString());
        text.show(shown);
    });
}
