#pragma once
// Read, edit and atomically replace a file while holding the lock of its
// folder: the one way the platform changes a file that other processes read
// and write (INI profiles, the registry's hives).
//
// Threads of this process take turns on a mutex, processes on a flock of
// the folder (the file itself is replaced, so it cannot carry the lock).
// The new text goes to a temporary file in the same folder, is synced and
// renamed over the old one, so a reader in any process sees the old file or
// the new one, never a part of either, and no writer's update is lost.

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace zwin::files {

// Called with the file's current text (empty when it does not exist);
// answers the new text, or nothing to leave the file as it is.
using Edit = std::function<std::optional<std::string>(std::string_view text)>;

// Edits the file at a native path. A symbolic link is written through to
// its file. The folder must exist (Windows does not create folders); a file
// without write permission stays as it is. False on any failure.
bool rewrite_locked(const std::string& path, const Edit& edit);

}  // namespace zwin::files
