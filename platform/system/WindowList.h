#pragma once

#include "platform/system/SystemResult.h"

#include <cstdint>
#include <string>
#include <sys/types.h>

// The program's window list: the entries of its windows and child sessions, each with a title
// and the process it belongs to. A registry inside the process; safe to use from any thread.
using SwitchHandle = std::uint32_t;
constexpr SwitchHandle noSwitchEntry = 0;

SwitchHandle addWindowListEntry(const std::string &title, pid_t processId);
// The first entry of `processId`, or noSwitchEntry when it has none.
SwitchHandle queryWindowListEntry(pid_t processId);
// The entry's title; empty when there is no such entry.
std::string windowListTitle(SwitchHandle handle);
// Fails with ENOENT when there is no such entry.
SystemResult<void> removeWindowListEntry(SwitchHandle handle);
