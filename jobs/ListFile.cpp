#include "jobs/ListFile.h"

#include "browser/CatalogueBrowser.h"
#include "browser/DirectoryItem.h"
#include "jobs/ListFileLines.h"
#include "jobs/MarkWalk.h"
#include "platform/system/ChildProcess.h"
#include "platform/system/FileIo.h"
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

// Gathers the lines and writes them in large pieces; after the first failed write it writes
// nothing more.
class ListFileWriter
{
public:
    explicit ListFileWriter(int descriptor) : descriptor(descriptor) {}

    std::string &lines() { return pending; }

    // False once a write has failed.
    bool flushIfFull() { return pending.size() < flushSize || flush(); }
    bool flush()
    {
        if (!failed && !pending.empty())
            failed = !writeAll(descriptor, pending.data(), pending.size());
        pending.clear();
        return !failed;
    }

private:
    static constexpr std::size_t flushSize = 256 * 1024;

    int descriptor;
    std::string pending;
    bool failed = false;
};

} // namespace

ListFileResult writeListFile(CatalogueBrowser &browser)
{
    closeWrittenListFile();
    UniqueFd file(
        openat(listFolderDescriptor, listFileLeafName, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600));
    if (!file.valid())
        return ListFileResult::notCreated;
    ListFileWriter writer(file.get());
    const bool written = walkMarks(
                             browser.container,
                             [&writer](std::string_view directoryPath, const BrowserItem &file) {
                                 appendFileLine(writer.lines(), directoryPath, file.text());
                                 return writer.flushIfFull();
                             },
                             [&writer](std::string_view path, const DirectoryItem &) {
                                 appendDirectoryLine(writer.lines(), path);
                                 return writer.flushIfFull();
                             }) &&
                         writer.flush();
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
