#pragma once
// The registry's roots on disk: a per-process copy of each, read again when
// its file changes, and changes made under the file's folder lock.

#include <functional>
#include <memory>

#include "registry_hive.h"
#include "win/types.h"

namespace zwin::registry {

inline constexpr int kRoots = 3;  // classes root, current user, local machine

// The root's current content (an empty hive when it has no file yet).
std::shared_ptr<const Hive> snapshot(int root);

// Runs `op` on the root's current content under the lock and writes the
// result when `op` succeeds and says it changed something. The status of
// `op`, or ERROR_CANTWRITE when the file could not be written.
using Change = std::function<LONG(Hive& hive, bool& changed)>;
LONG change(int root, const Change& op);

}  // namespace zwin::registry
