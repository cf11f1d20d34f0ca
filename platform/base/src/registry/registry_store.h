#pragma once
// The registry's roots on disk: a per-process copy of each, read again when
// its file changes, and changes made under the file's folder lock.
//
// A change replaces the root's file at once, so every process reads it at
// once, but does not wait for the disk: that waits for flush() (RegFlushKey)
// or the end of the process, as the registry's lazy writer does.

#include <functional>
#include <memory>

#include "registry_hive.h"
#include "win/registry.h"
#include "win/types.h"

namespace zwin::registry {

inline constexpr int kRoots = 3;  // classes root, current user, local machine

inline constexpr uint64_t kMostHiveBytes = kMostRegistryFileBytes;

// The root's current content (an empty hive when it has no file yet), or
// null when its file cannot be read (no regular file, larger than
// kMostHiveBytes, or a read that failed).
std::shared_ptr<const Hive> snapshot(int root);

// Runs `op` on the root's current content under the lock and writes the
// result when `op` succeeds and says it changed something. The status of
// `op`, or ERROR_CANTWRITE when the file could not be read or written.
using Change = std::function<LONG(Hive& hive, bool& changed)>;
LONG change(int root, const Change& op);

// Waits until this process's changes to the root are on the disk.
// ERROR_CANTWRITE when they could not be synced.
LONG flush(int root);

}  // namespace zwin::registry
