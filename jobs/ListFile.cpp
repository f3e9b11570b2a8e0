#include "jobs/ListFile.h"

#include "browser/CatalogueBrowser.h"
#include "browser/DirectoryItem.h"
#include "jobs/ListFileLines.h"
#include "platform/system/FileIo.h"
#include "platform/system/UniqueFd.h"

#include <fcntl.h>
#include <unistd.h>

std::string listFileName;

namespace {

using Cursor = ICnrCtl::ObjectCursor;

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

// Writes the lines of the marked records among the children of `directory` (the top level when
// it is nullptr), in the order in which the tree shows them, going down into partly marked
// directories. False at the first failed write.
bool writeMarkedChildren(const ICnrCtl &container, ListFileWriter &writer, const DirectoryItem *directory)
{
    const std::string_view directoryPath = directory != nullptr ? directory->path() : std::string_view();
    Cursor cursor(container, Cursor::Walk::children, directory);
    while (ICnrObj *object = cursor.next()) {
        const auto &record = static_cast<const BrowserItem &>(*object);
        if (record.markState() == BrowserItem::unmarked)
            continue;
        if (record.kind() == BrowserItem::Kind::file) {
            appendFileLine(writer.lines(), directoryPath, record.text());
        } else {
            const auto &subdirectory = static_cast<const DirectoryItem &>(record);
            if (record.markState() == BrowserItem::marked)
                appendDirectoryLine(writer.lines(), subdirectory.path());
            else if (!writeMarkedChildren(container, writer, &subdirectory))
                return false;
        }
        if (!writer.flushIfFull())
            return false;
    }
    return true;
}

} // namespace

int writeListFile(CatalogueBrowser &browser)
{
    UniqueFd file(open(listFileName.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600));
    if (!file.valid())
        return listFileNotCreated;
    ListFileWriter writer(file.get());
    const bool written = writeMarkedChildren(browser.container, writer, nullptr) && writer.flush();
    file.reset();
    if (!written) {
        unlink(listFileName.c_str());
        return listFileWriteFailed;
    }
    return listFileWritten;
}
