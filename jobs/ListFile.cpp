#include "jobs/ListFile.h"

#include "browser/CatalogueBrowser.h"
#include "browser/DirectoryItem.h"
#include "jobs/ListFileLines.h"
#include "jobs/MarkWalk.h"
#include "platform/system/FileIo.h"
#include "platform/system/UniqueFd.h"

#include <fcntl.h>
#include <unistd.h>

std::string listFileName;

namespace {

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

int writeListFile(CatalogueBrowser &browser)
{
    UniqueFd file(open(listFileName.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600));
    if (!file.valid())
        return listFileNotCreated;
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
    if (!written) {
        unlink(listFileName.c_str());
        return listFileWriteFailed;
    }
    return listFileWritten;
}
