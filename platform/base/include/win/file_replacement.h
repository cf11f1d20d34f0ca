#pragma once
// A file written in another's place: the one way the platform and the
// programs replace a file. The writer makes and writes a temporary file
// beside the file, which takes the file's name only when the writer
// commits, so a writer killed or failing at any step leaves the old file
// or the new one, whole.
//
// What the old file had stays: the new one gets its permission bits, and
// its owner and group where this process may set them; a name that is a
// symbolic link stays a link, and the file it names is the one replaced,
// beside itself.
//
// The temporary file is named ".NAME.PID.N.tmp" (NAME cut to fit a folder
// entry). A writer killed before its commit leaves it behind; the first
// replacement of a process in a folder removes every such file there whose
// process no longer runs, never one of a process that does.

#include <memory>
#include <string>
#include <string_view>

#include "win/types.h"

namespace zwin {

// Whether a commit waits until the new file is on the disk: kDeferred puts
// it in place at once and leaves the writing back to the kernel.
enum class Sync { kNow, kDeferred };

class WINBASEAPI FileReplacement {
 public:
  // The replacement of the file at `name`, a Windows or native path. Not
  // ok, with the last error set, when the name's folder is missing
  // (ERROR_PATH_NOT_FOUND), the name is a folder or another thing than a
  // regular file (ERROR_ACCESS_DENIED), or its links cannot be followed.
  explicit FileReplacement(LPCSTR name);
  // Discards what was not committed.
  ~FileReplacement();
  FileReplacement(FileReplacement&&) noexcept;
  FileReplacement& operator=(FileReplacement&&) noexcept;

  bool ok() const;
  // The native path the writer creates and writes the new file at; nothing
  // is there until it does.
  const std::string& temporary() const;
  // The native path of the file replaced: the name's, or the file its
  // links lead to.
  const std::string& target() const;

  // Puts the file written at temporary() in the target's place, with the
  // old file's permissions, owner and group when there was one. FALSE,
  // with the temporary file removed and the old file as it was, when
  // nothing was written there or a step fails. Once only.
  BOOL Commit(Sync sync = Sync::kDeferred);
  // Removes the temporary file; the old file stays as it was.
  void Discard();

 private:
  struct State;
  std::unique_ptr<State> state_;
};

// The file at `name` replaced by one holding `bytes`, through a
// FileReplacement. FALSE, with the last error set and the old file as it
// was, when a step fails.
WINBASEAPI BOOL WriteFileReplacing(LPCSTR name, std::string_view bytes, Sync sync = Sync::kDeferred);

}  // namespace zwin
