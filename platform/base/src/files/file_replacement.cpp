// A file written beside another and renamed over it once whole, keeping
// what the old file had.

#include "win/file_replacement.h"

#include <fcntl.h>
#include <limits.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string_view>
#include <utility>

#include "file_attributes.h"
#include "in_place_write.h"
#include "temporary_files.h"
#include "unique_fd.h"
#include "win/error.h"
#include "win/path.h"

namespace zwin {
namespace files {
namespace {

std::string folder_of(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// The file a name's links lead to, beside the last link; the name itself
// when it is no link. Nothing, with errno set, when a link cannot be read
// or they go round.
std::optional<std::string> follow_links(std::string path) {
  for (int hops = 0; hops < 40; ++hops) {
    struct stat st;
    if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return path;
    char target[PATH_MAX];
    const ssize_t n = ::readlink(path.c_str(), target, sizeof target - 1);
    if (n < 0) return std::nullopt;
    const std::string_view to(target, static_cast<size_t>(n));
    path = to.starts_with('/') ? std::string(to) : folder_of(path) + '/' + std::string(to);
  }
  errno = ELOOP;
  return std::nullopt;
}

// Whether this process may write the existing file: a file without any
// write permission is read-only to everyone, as the read-only attribute is
// on Windows, even where the rename of another over it would pass.
bool writable(const std::string& path, const struct stat& st) {
  return (st.st_mode & 0222) != 0 && ::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) == 0;
}

// Gives the new file the old one's owner and group where this process may
// set them. Whether it has them now: where it has not, a rename would
// give the file away.
bool take_owner(int fd, const struct stat& old) {
  struct stat made;
  if (::fstat(fd, &made) != 0) return false;
  if ((made.st_uid != old.st_uid || made.st_gid != old.st_gid) && ::fchown(fd, old.st_uid, old.st_gid) != 0)
    ::fchown(fd, static_cast<uid_t>(-1), old.st_gid);  // a member may still give the group
  return ::fstat(fd, &made) == 0 && made.st_uid == old.st_uid && made.st_gid == old.st_gid;
}

// Gives the new file, which has the old one's owner, what else the old one
// at `path` had: its extended attributes and ACL, then its permission bits
// (a change of owner cleared the set-id bits). 0, or the errno of the
// failure.
int take_on(int fd, const std::string& path, const struct stat& old) {
  if (const int error = copy_attributes(path, fd); error != 0) return error;
  return ::fchmod(fd, old.st_mode & 07777) == 0 ? 0 : errno;
}

// Puts the file at temp in the place of the old file at path, which has
// no other name, as rename does. Exchanging the two names and removing the
// old file spares the wait for the disk some file systems add to a rename
// over a file not yet written back; a file system without the exchange
// renames. An old file with other names is always renamed over: the
// exchange would give it a temporary name, and the mark, that its other
// names would keep.
bool swap_in(const std::string& temp, const std::string& path) {
  if (::renameat2(AT_FDCWD, temp.c_str(), AT_FDCWD, path.c_str(), RENAME_EXCHANGE) == 0) {
    // The new file is in place; the old one, marked, goes with the next
    // sweep of the folder should this process die or fail to remove it.
    mark_left(temp);
    ::unlink(temp.c_str());
    return true;
  }
  return ::rename(temp.c_str(), path.c_str()) == 0;
}

}  // namespace
}  // namespace files

struct FileReplacement::State {
  std::string target, temporary;
  int fd = -1;  // the temporary file as made: its lock lasts until the end
  struct stat made {};
  bool ended = false;

  enum class Placed { kRenamed, kWrittenInPlace };
  int put_in_place(Sync sync, Placed* placed);
  void end();
};

FileReplacement::FileReplacement(LPCSTR name) {
  if (name == nullptr || *name == '\0') {
    fail(ERROR_PATH_NOT_FOUND);
    return;
  }
  std::optional<std::string> target = files::follow_links(native_path(name));
  if (!target) {
    fail_errno(errno);
    return;
  }
  struct stat st;
  if (::stat(target->c_str(), &st) == 0 ? !S_ISREG(st.st_mode) || !files::writable(*target, st) : errno != ENOENT) {
    fail(ERROR_ACCESS_DENIED);
    return;
  }
  const std::string dir = files::folder_of(*target);
  if (::stat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
    fail(ERROR_PATH_NOT_FOUND);
    return;
  }
  files::sweep_once(dir, target->substr(target->rfind('/') + 1));
  auto state = std::make_unique<State>();
  state->fd = files::create_temporary(*target, &state->temporary);
  if (state->fd < 0 || ::fstat(state->fd, &state->made) != 0) {
    fail_errno(errno);
    if (state->fd >= 0) {
      ::unlink(state->temporary.c_str());
      ::close(state->fd);
    }
    return;
  }
  files::reserve_temporary(state->made.st_dev, state->made.st_ino);
  state->target = std::move(*target);
  state_ = std::move(state);
}

FileReplacement::~FileReplacement() { Discard(); }
FileReplacement::FileReplacement(FileReplacement&&) noexcept = default;
FileReplacement& FileReplacement::operator=(FileReplacement&& other) noexcept {
  if (this != &other) {
    Discard();
    state_ = std::move(other.state_);
  }
  return *this;
}

bool FileReplacement::ok() const { return state_ != nullptr; }

const std::string& FileReplacement::temporary() const {
  static const std::string none;
  return state_ ? state_->temporary : none;
}

const std::string& FileReplacement::target() const {
  static const std::string none;
  return state_ ? state_->target : none;
}

// 0, or the errno of the step that failed, with the old file as it was.
int FileReplacement::State::put_in_place(Sync sync, Placed* placed) {
  struct stat at;
  // Its writer removed it: there is nothing to put in place.
  if (::lstat(temporary.c_str(), &at) != 0) return errno;
  // A writer may have put a file of its own at the name (one it wrote
  // beside it and renamed there).
  int file = fd;
  files::Fd other;
  if (at.st_dev != made.st_dev || at.st_ino != made.st_ino) {
    other.reset(::open(temporary.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (!other.ok()) return errno;
    file = other.get();
  }
  struct stat old;
  bool one_name = false;  // an old file no other name leads to
  if (::stat(target.c_str(), &old) != 0) {
    if (errno != ENOENT) return errno;
    if (::fchmod(file, files::new_file_mode(files::folder_of(target))) != 0) return errno;
  } else {
    if (!S_ISREG(old.st_mode)) return EISDIR;
    if (!files::writable(target, old)) return EACCES;
    // A rename would give the file another owner or group (a group's
    // member writing in a shared folder): the bytes go into the file
    // itself, as an editor saves such a file.
    if (!files::take_owner(file, old)) {
      *placed = Placed::kWrittenInPlace;
      return files::write_in_place(file, target, old, sync == Sync::kNow);
    }
    if (const int error = files::take_on(file, target, old); error != 0) return error;
    one_name = old.st_nlink == 1;
  }
  if (sync == Sync::kNow && ::fsync(file) != 0) return errno;
  const bool exchange = sync == Sync::kDeferred && one_name;
  if (!(exchange ? files::swap_in(temporary, target) : ::rename(temporary.c_str(), target.c_str()) == 0)) return errno;
  files::unmark(file);
  *placed = Placed::kRenamed;
  return 0;
}

void FileReplacement::State::end() {
  ended = true;
  files::release_temporary(made.st_dev, made.st_ino);
  if (fd >= 0) ::close(fd);  // which lets its lock go
  fd = -1;
}

BOOL FileReplacement::Commit(Sync sync) {
  if (!state_ || state_->ended) return fail(ERROR_INVALID_FUNCTION);
  State::Placed placed = State::Placed::kRenamed;
  const int error = state_->put_in_place(sync, &placed);
  if (error != 0 || placed == State::Placed::kWrittenInPlace) {
    Discard();
    return error == 0 ? TRUE : fail_errno(error);
  }
  state_->end();
  note_folder_entry(state_->target, true);
  return TRUE;
}

void FileReplacement::Discard() {
  if (!state_ || state_->ended) return;
  if (::unlink(state_->temporary.c_str()) == 0) note_folder_entry(state_->temporary);
  state_->end();
}

namespace files {
namespace {

// Writes all of `bytes` where the file's offset is. 0, or the errno of the
// failure.
int write_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return n < 0 ? errno : EIO;
    bytes.remove_prefix(static_cast<size_t>(n));
  }
  return 0;
}

// Writes `bytes` into the file at `path`, emptied first. 0, or the errno of
// the failure.
int write_whole(const std::string& path, std::string_view bytes, bool sync) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_TRUNC | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return errno;
  int error = write_all(fd, bytes);
  if (error == 0 && sync && ::fsync(fd) != 0) error = errno;
  if (::close(fd) != 0 && error == 0) error = errno;
  return error;
}

// Whether the file at a native name is the temporary file of a replacement
// this process is writing (a settings file made whole beside its place).
bool being_replaced(const std::string& native) {
  struct stat st;
  return ::stat(native.c_str(), &st) == 0 && S_ISREG(st.st_mode) && reserved_temporary(st.st_dev, st.st_ino);
}

}  // namespace
}  // namespace files

BOOL WriteFileReplacing(LPCSTR name, std::string_view bytes, Sync sync) {
  // A temporary file is no one's file yet: it is written as it is, and
  // keeps the mark and the lock its replacement holds on it.
  if (const std::string native = name != nullptr ? native_path(name) : ""; files::being_replaced(native)) {
    const int error = files::write_whole(native, bytes, sync == Sync::kNow);
    return error == 0 ? TRUE : fail_errno(error);
  }
  FileReplacement replacement(name);
  if (!replacement.ok()) return FALSE;
  const int error = files::write_whole(replacement.temporary(), bytes, false);
  if (error != 0) return fail_errno(error);
  return replacement.Commit(sync);
}

}  // namespace zwin
