#pragma once
// A file written in another's place: the one way the platform and the
// programs replace a file. The replacement makes a temporary file beside
// the file, which the writer writes and which takes the file's name only
// when the writer commits, so a writer killed or failing at any step
// leaves the old file or the new one, whole.
//
// What the old file had stays: the new one gets its permission bits, its
// extended attributes and access ACL, and its owner and group where this
// process may set them; a new file gets what a plain create in its folder
// gives. A name that is a symbolic link stays a link, and the file it names
// is the one replaced, beside itself. A file this process may not write
// (one without any write permission, as a read-only file on Windows) is
// refused. Where the rename would give the file another owner or group (a
// group's member writing in a shared folder), the new bytes, once whole,
// are written into the file itself instead, which keeps all it had, with
// its old bytes kept beside it until the file is whole again (see
// in_place_write.h): that one case is not whole if the writer is killed
// during that last copy, and the old bytes then stay beside it.
//
// The temporary file is named ".NAME.PID.N.tmp" (NAME cut to fit a folder
// entry) and is open to its owner alone until the commit. It bears a mark
// and its writer holds a lock on it until the commit or the discard; a
// writer killed before its commit leaves it behind, and the first
// replacement of a process in a folder removes such files of its user
// there that bear the mark and that no writer holds.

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
  // The native path of the temporary file, made empty and private for the
  // writer. A writer opens it by name; one that creates it exclusively
  // through the platform (CREATE_NEW) opens it too, once.
  const std::string& temporary() const;
  // The native path of the file replaced: the name's, or the file its
  // links lead to.
  const std::string& target() const;

  // Puts the file written at temporary() in the target's place, with the
  // old file's permissions, owner and group when there was one, or the
  // permissions a new file gets. FALSE, with the temporary file removed and
  // the old file as it was, when its writer removed it, the old file may
  // no longer be written or a step fails. Once only.
  BOOL Commit(Sync sync = Sync::kDeferred);
  // Removes the temporary file; the old file stays as it was.
  void Discard();

 private:
  struct State;
  std::unique_ptr<State> state_;
};

// The file at `name` replaced by one holding `bytes`, through a
// FileReplacement. FALSE, with the last error set and the old file as it
// was, when a step fails. The temporary file of a replacement of this
// process is written as it is: it is no one's file yet.
WINBASEAPI BOOL WriteFileReplacing(LPCSTR name, std::string_view bytes, Sync sync = Sync::kDeferred);

}  // namespace zwin
