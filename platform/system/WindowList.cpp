/*
 * Keeps a process-wide map from handles to titles and process ids. One mutex is held for each
 * lookup or change, and results are returned by value, so callers hold no reference into the map
 * once it is unlocked.
 */
#include "platform/system/WindowList.h"

#include <cerrno>
#include <map>
#include <mutex>

namespace {

struct WindowListEntry
{
    std::string title;
    pid_t processId;
};

struct WindowList
{
    std::mutex mutex;
    SwitchHandle lastHandle = noSwitchEntry;
    std::map<SwitchHandle, WindowListEntry> entries;
};

// Never destroyed: child-session watchers may still use it while the process ends.
WindowList &windowList()
{
    static WindowList *const list = new WindowList;
    return *list;
}

} // namespace

SwitchHandle addWindowListEntry(const std::string &title, pid_t processId)
{
    WindowList &list = windowList();
    const std::lock_guard lock(list.mutex);
    // The counter wraps from 4294967295 to 0, which is noSwitchEntry and is skipped, as are
    // handles still in use. A removed handle is not given out again before the counter has
    // wrapped.
    do
        ++list.lastHandle;
    while (list.lastHandle == noSwitchEntry || list.entries.contains(list.lastHandle));
    list.entries.emplace(list.lastHandle, WindowListEntry{title, processId});
    return list.lastHandle;
}

SwitchHandle queryWindowListEntry(pid_t processId)
{
    WindowList &list = windowList();
    const std::lock_guard lock(list.mutex);
    // The map is ordered by handle, so among several entries of one process the lowest handle
    // wins.
    for (const auto &[handle, entry] : list.entries) {
        if (entry.processId == processId)
            return handle;
    }
    return noSwitchEntry;
}

std::string windowListTitle(SwitchHandle handle)
{
    WindowList &list = windowList();
    const std::lock_guard lock(list.mutex);
    const auto found = list.entries.find(handle);
    return found == list.entries.end() ? std::string() : found->second.title;
}

SystemResult<void> removeWindowListEntry(SwitchHandle handle)
{
    WindowList &list = windowList();
    const std::lock_guard lock(list.mutex);
    return list.entries.erase(handle) == 1 ? SystemResult<void>::success() : SystemResult<void>::failure(ENOENT);
}
