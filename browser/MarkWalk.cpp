/*
 * Walks the marked records depth first, with one path string shared by all levels. Each frame
 * remembers how much of that string belongs to its directory, and the string is cut back to this
 * length before the next record is looked at.
 */
#include "browser/MarkWalk.h"

#include "browser/DirectoryItem.h"
#include "platform/ICnrCtl.h"

#include <string>
#include <vector>

namespace {

using Cursor = ICnrCtl::ObjectCursor;

// A partly marked directory whose records are being walked, and the length of its path.
struct Frame
{
    Cursor children;
    std::size_t pathLength;
};

} // namespace

bool forEachMarked(const ICnrCtl &container, const MarkedFileVisit &onFile,
                   const MarkedDirectoryVisit &onWholeDirectory)
{
    std::string path;
    std::vector<Frame> stack;
    stack.push_back({Cursor(container, Cursor::Walk::children, nullptr), 0});
    while (!stack.empty()) {
        ICnrObj *object = stack.back().children.next();
        if (object == nullptr) {
            stack.pop_back();
            continue;
        }
        // Removes what an earlier sibling appended: after "src/lib/" the frame of "src/" has
        // length 4, which leaves "src/".
        path.resize(stack.back().pathLength);
        const auto &record = static_cast<const BrowserItem &>(*object);
        if (record.markState() == BrowserItem::unmarked)
            continue;
        if (record.kind() == BrowserItem::Kind::file) {
            // The path is a view of the string that the walk goes on changing, so a visit that
            // wants to keep it has to copy it.
            if (!onFile(path, record))
                return false;
            continue;
        }
        path.append(record.text()).push_back('/');
        if (record.markState() == BrowserItem::marked) {
            if (!onWholeDirectory(path, static_cast<const DirectoryItem &>(record)))
                return false;
            continue;
        }
        // Only a partly marked directory gets here. Its frame takes the length with its own name
        // and slash included.
        stack.push_back({Cursor(container, Cursor::Walk::children, object), path.size()});
    }
    return true;
}
