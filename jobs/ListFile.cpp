#include "jobs/ListFile.h"

#include "browser/CatalogueBrowser.h"
#include "browser/DirectoryItem.h"
#include "browser/MarkedLines.h"
#include "jobs/ExpectedWork.h"
#include "platform/system/ChildProcess.h"
#include "platform/system/UniqueFd.h"

#include <atomic>
#include <fcntl.h>
#include <unistd.h>

int listFolderDescriptor = -1;

namespace {

// Closed by whichever thread ends the job first: the job's own, or a close request's.
std::atomic<int> writtenListFile{-1};

void closeWrittenListFile()
{
    if (const int descriptor = writtenListFile.exchange(-1); descriptor >= 0)
        close(descriptor);
}

} // namespace

ListFileResult writeListFile(CatalogueBrowser &browser, ExpectedWork &work)
{
    work = {};
    closeWrittenListFile();
    UniqueFd file(
        openat(listFolderDescriptor, listFileLeafName, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600));
    if (!file.valid())
        return ListFileResult::notCreated;
    const bool written = writeMarkedLines(
        browser.container, file.get(), [&work](const BrowserItem &file) { work += fileWork(file.details()); },
        [&work](const DirectoryItem &directory) { work += workBelow(directory.catalogueDirectory()); });
    file.reset();
    if (written)
        writtenListFile = openat(listFolderDescriptor, listFileLeafName, O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (writtenListFile < 0) {
        deleteListFile();
        return ListFileResult::writeFailed;
    }
    return ListFileResult::written;
}

int listFileDescriptor()
{
    return writtenListFile;
}

// The archiver gets the file by the number of the descriptor its session inherits, not by the
// folder's path: that path names whatever another user may have put there since the folder was
// checked, and no re-check just before the start could close the gap until the archiver opens it.
std::string archiverListFilePath()
{
    return "/proc/self/fd/" + std::to_string(inheritedDescriptorNumber);
}

void deleteListFile()
{
    closeWrittenListFile();
    if (listFolderDescriptor >= 0)
        unlinkat(listFolderDescriptor, listFileLeafName, 0);
}
