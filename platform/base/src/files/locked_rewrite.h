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
// The new text reaches the disk before the rename unless the caller defers
// that (sync_file later forces it).

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "win/file_replacement.h"

namespace zwin::files {

// Called with the file's current text (empty when it does not exist);
// answers the new text, or nothing to leave the file as it is.
using Edit = std::function<std::optional<std::string>(std::string_view text)>;

using zwin::Sync;

class FolderHold;

// The file at a native path, read whole under its folder's lock, which it
// holds (with this process's writer lock) until it goes: for a caller with
// more to do between the read and the replacement than one edit. A thread
// that holds a file may write other files meanwhile, through either form;
// it does not wait on the locks it holds. A link is written through to
// its file; the folder must exist; a file without write permission, and
// one that is no regular file or holds more than `most` bytes (it is not
// read beyond them), is not ok.
class LockedFile {
 public:
  LockedFile(const std::string& native, uint64_t most);
  ~LockedFile();
  LockedFile(const LockedFile&) = delete;
  LockedFile& operator=(const LockedFile&) = delete;

  // Locked and read, and may be written.
  bool ok() const { return ok_; }
  bool exists() const { return exists_; }
  // The file's text when it was locked (empty when it does not exist).
  const std::string& text() const { return text_; }
  // Puts new text in the file's place, as rewrite_locked does.
  bool replace(std::string_view text, Sync sync = Sync::kNow);

 private:
  std::string path_, dir_, text_;
  std::unique_ptr<FolderHold> hold_;
  bool ok_ = false, exists_ = false;
};

// Edits the file at a native path, of at most `most` bytes (see
// LockedFile). A symbolic link is written through to
// its file. The folder must exist (Windows does not create folders); a file
// without write permission stays as it is. With Sync::kDeferred the new
// file takes the old one's place without waiting for the disk: every
// process reads it at once, the kernel writes it back in its own time, and
// a system that goes down before that may leave the file empty (sync_file
// keeps a copy for that case). False on any failure.
bool rewrite_locked(const std::string& path, uint64_t most, const Edit& edit, Sync sync = Sync::kNow);

// Waits, under the folder's lock, until the file at a native path and its
// folder's entry for it are on the disk; with a copy path, that name is
// given to the synced file as well (a copy a later deferred change leaves
// alone). False when the file cannot be opened, synced or named.
bool sync_file(const std::string& path, const std::string& copy = {});

}  // namespace zwin::files
