/*
 * Compares samples of a catalogue with its archive on a worker thread and shows a message when
 * they disagree. start clears the old result and launches check, which ends silently at the first
 * obstacle and otherwise posts a single finding; the inbox hands that to show on the
 * user-interface thread. The run number travels with the check and its finding, so that a finding
 * overtaken by a later clear or start is dropped.
 */
#include "browser/CatalogueFitCheck.h"

#include "browser/EntryText.h"
#include "catalogue/ArchiveSignature.h"
#include "catalogue/CatalogueFit.h"
#include "platform/IPushButton.h"
#include "platform/IResourceLibrary.h"
#include "platform/IStaticText.h"
#include "platform/system/FileIo.h"
#include "platform/system/UniqueFd.h"

#include <fstream>
#include <sys/stat.h>

namespace {

constexpr int misfitString = 636;
constexpr int noHeaderString = 637;

QString fileNameOf(const std::string &path)
{
    // Without a slash, rfind gives npos and npos + 1 wraps to 0, which keeps the whole path;
    // "/backup/home.tar" gives "home.tar".
    return QString::fromLocal8Bit(path.substr(path.rfind('/') + 1));
}

} // namespace

QString misfitText(const std::string &catalogue, const std::string &archive, std::uint64_t block,
                   const std::string &expected, const std::string &found)
{
    const QString blockText = withThousandsSeparators(block);
    if (found.empty())
        return IResourceLibrary::loadString(noHeaderString)
            .arg(fileNameOf(catalogue), fileNameOf(archive), blockText, displayedName(expected));
    // One arg call takes all the texts together, so a "%1" inside a file name is not filled in by
    // a later argument.
    return IResourceLibrary::loadString(misfitString)
        .arg(fileNameOf(catalogue), fileNameOf(archive), blockText, displayedName(found), displayedName(expected));
}

CatalogueFitCheck::CatalogueFitCheck(IStaticText &text, IPushButton &relist)
    : text(text), relist(relist), findings([this](std::vector<Finding> &found) { show(found); })
{
    text.hide();
    relist.hide();
}

CatalogueFitCheck::~CatalogueFitCheck()
{
    // Members go in reverse order of declaration, the inbox before the thread, so a check still
    // running could post into a destroyed inbox.
    thread.stop();
}

void CatalogueFitCheck::clear()
{
    thread.stop();
    // A finding may already wait in the inbox when its check is stopped. If it carries run 1 and
    // this makes runs 2, show ignores it.
    ++runs;
    archiveShown.clear();
    text.hide();
    relist.hide();
}

void CatalogueFitCheck::start(const std::string &catalogue, const std::string &archive)
{
    clear();
    // Started after the check before has been stopped (clear), so it cannot be busy.
    thread.start([this, catalogue, archive, run = runs](const IThread::StopSignal &stop) {
        check(catalogue, archive, run, stop);
    });
}

void CatalogueFitCheck::check(const std::string &catalogue, const std::string &archive, std::uint64_t run,
                              const IThread::StopSignal &stop)
{
    // Only a regular file is opened: even a non-blocking open of a pipe or a tape that a job
    // reads would disturb it (a pipe's writer waits for its reader, and a tape may rewind).
    struct stat status
    {};
    if (::stat(archive.c_str(), &status) != 0 || !S_ISREG(status.st_mode))
        return;
    const SystemResult<UniqueFd> opened = openRegularFile(archive);
    if (!opened.succeeded())
        return;
    const UniqueFd &file = opened.value;
    const ArchiveBytesReader read = [&file](std::uint64_t offset, std::size_t length) {
        std::string bytes(length, '\0');
        const ssize_t got = readSomeAt(file.get(), bytes.data(), length, static_cast<off_t>(offset));
        // Fewer bytes than asked for shorten the string, and a failed read or the end of the file
        // leaves it empty.
        bytes.resize(got > 0 ? static_cast<std::size_t>(got) : 0);
        return bytes;
    };
    if (!isSeekable(archiveSignatureOf(read(0, archiveSignatureLength))))
        return;
    std::ifstream listing(catalogue, std::ios::binary);
    const std::optional<FitSamples> samples = catalogueFitSamples(listing);
    if (!samples || stop.isRequested())
        return;
    const CatalogueFit fit = checkCatalogueFit(*samples, read);
    // Stopping after this test does no harm: the finding is posted with a run number that show no
    // longer accepts.
    if (fit.verdict != CatalogueFit::Verdict::misfit || stop.isRequested())
        return;
    const QString message = misfitText(catalogue, archive, fit.block, fit.expected, fit.found);
    findings.post(Finding{run, message, archive});
}

void CatalogueFitCheck::show(std::vector<Finding> &found)
{
    // Checks do not overlap and number themselves upwards, so when the last finding is out of
    // date, those before it are too.
    const Finding &last = found.back();
    if (last.run != runs)
        return;
    archiveShown = last.archive;
    text.setText(last.message);
    text.show();
    relist.show();
}
