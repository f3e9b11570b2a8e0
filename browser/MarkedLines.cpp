/*
 * Turns the marks of the tree into the lines of a list file. writeMarkedLines gives the walk two
 * visits that append to a LineWriter, and a failed write makes the visit return false, which ends
 * the walk. saveMarks runs this inside replaceFile and turns the outcome into a result.
 */
#include "browser/MarkedLines.h"

#include "browser/BrowserItem.h"
#include "browser/MarkWalk.h"
#include "catalogue/ListFileLines.h"
#include "platform/system/FileIo.h"

#include <cerrno>

namespace {

// Gathers the lines and writes them in large pieces; after the first failed write it writes
// nothing more.
class LineWriter
{
public:
    explicit LineWriter(int descriptor) : descriptor(descriptor) {}

    // The caller appends here and then calls flushIfFull, so the buffer passes flushSize by no
    // more than the last line.
    std::string &lines() { return pending; }

    // False once a write has failed.
    bool flushIfFull() { return pending.size() < flushSize || flush(); }
    bool flush()
    {
        if (!failed && !pending.empty())
            failed = !writeAll(descriptor, pending.data(), pending.size());
        // Cleared after a failure too, as these lines will not be written any more.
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

bool writeMarkedLines(const ICnrCtl &container, int descriptor,
                      const std::function<void(const BrowserItem &file)> &onFile,
                      const std::function<void(const DirectoryItem &directory)> &onWholeDirectory)
{
    LineWriter writer(descriptor);
    // The flush at the end writes what is left below flushSize, and runs only when the walk was
    // not ended early. Without marks nothing is pending and the result is true.
    return forEachMarked(
               container,
               [&](std::string_view directoryPath, const BrowserItem &file) {
                   appendFileLine(writer.lines(), directoryPath, file.text());
                   if (onFile)
                       onFile(file);
                   return writer.flushIfFull();
               },
               [&](std::string_view path, const DirectoryItem &directory) {
                   appendDirectoryLine(writer.lines(), path);
                   if (onWholeDirectory)
                       onWholeDirectory(directory);
                   return writer.flushIfFull();
               }) &&
           writer.flush();
}

SystemResult<void> saveMarks(const ICnrCtl &container, const std::string &path)
{
    const FileReplaceResult result =
        replaceFile(path, [&container](int descriptor) { return writeMarkedLines(container, descriptor); });
    if (result.outcome == FileReplace::replaced)
        return SystemResult<void>::success();
    // A failure that came without an error number is given as EIO, so that the caller has a reason
    // to show.
    return SystemResult<void>::failure(result.error != 0 ? result.error : EIO);
}
