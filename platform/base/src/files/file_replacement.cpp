// A file written beside another and renamed over it once whole, keeping
// what the old file had; and the sweep of what killed writers left.

#include "win/file_replacement.h"

#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <mutex>
#include <optional>
#include <set>
#include <string_view>
#include <utility>

#include "temporary_name.h"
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

// The digits that end s after its last '.', taken off s; nothing when
// there are none or too many to be a process id.
std::optional<long> take_number(std::string_view& s) {
  const size_t dot = s.rfind('.');
  if (dot == std::string_view::npos || dot + 1 == s.size() || s.size() - dot - 1 > 9) return std::nullopt;
  long n = 0;
  for (char c : s.substr(dot + 1)) {
    if (c < '0' || c > '9') return std::nullopt;
    n = n * 10 + (c - '0');
  }
  s = s.substr(0, dot);
  return n;
}

// The process that made a temporary file named as temporary_beside names
// them.
std::optional<pid_t> temp_owner(std::string_view name) {
  if (!name.starts_with('.') || !name.ends_with(".tmp")) return std::nullopt;
  name.remove_suffix(4);
  if (!take_number(name)) return std::nullopt;
  const std::optional<long> pid = take_number(name);
  if (!pid || *pid <= 0 || name.size() < 2) return std::nullopt;
  return static_cast<pid_t>(*pid);
}

bool running(pid_t pid) { return ::kill(pid, 0) == 0 || errno == EPERM; }

// Removes the temporary files that writers killed before their commit left
// in the folder, so they do not pile up. A file of a process that still
// runs is never touched: it may be writing it now.
void remove_dead_temps(const std::string& dir) {
  const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  DIR* entries = ::fdopendir(fd);
  if (entries == nullptr) {
    ::close(fd);
    return;
  }
  while (const dirent* entry = ::readdir(entries)) {
    if (entry->d_type != DT_REG && entry->d_type != DT_UNKNOWN) continue;
    const std::optional<pid_t> owner = temp_owner(entry->d_name);
    if (owner && !running(*owner) && ::unlinkat(fd, entry->d_name, 0) == 0)
      note_folder_entry(dir + '/' + entry->d_name);
  }
  ::closedir(entries);
}

// A folder's first replacement in this process sweeps it: a writer killed
// while this process runs leaves its file for the next process, and the
// hot paths (a page, a registry value) read no folder again.
void sweep_once(const std::string& dir) {
  static std::mutex& mutex = *new std::mutex;
  static auto& swept = *new std::set<std::string>;
  {
    std::lock_guard lock(mutex);
    if (!swept.insert(dir).second) return;
  }
  remove_dead_temps(dir);
}

// Puts the file at temp in path's place, as rename does. Exchanging the two
// names and removing the old file spares the wait for the disk some file
// systems add to a rename over a file not yet written back; a first file,
// or a file system without the exchange, is renamed.
bool swap_in(const std::string& temp, const std::string& path) {
  if (::renameat2(AT_FDCWD, temp.c_str(), AT_FDCWD, path.c_str(), RENAME_EXCHANGE) == 0) {
    ::unlink(temp.c_str());
    return true;
  }
  return ::rename(temp.c_str(), path.c_str()) == 0;
}

// Gives the new file what the old one had: owner and group where this
// process may, then the permission bits (a change of owner clears the
// set-id bits).
// set-id bits). 0, or the errno of the failure; nothing to take on when
// there is no old file.
int take_on(int fd, const std::string& target) {
  struct stat made, old;
  if (::fstat(fd, &made) != 0) return errno;
  if (!S_ISREG(made.st_mode)) return EINVAL;
  if (::stat(target.c_str(), &old) != 0) return errno == ENOENT ? 0 : errno;
  if (!S_ISREG(old.st_mode)) return EISDIR;
  if ((made.st_uid != old.st_uid || made.st_gid != old.st_gid) && ::fchown(fd, old.st_uid, old.st_gid) != 0)
    ::fchown(fd, static_cast<uid_t>(-1), old.st_gid);  // a member may still give the group
  return ::fchmod(fd, old.st_mode & 07777) == 0 ? 0 : errno;
}

}  // namespace

std::string temporary_beside(const std::string& path) {
  static std::atomic<unsigned> counter{0};
  const size_t slash = path.rfind('/');
  const std::string dir = slash == std::string::npos ? std::string(".") : path.substr(0, slash);
  std::string base = path.substr(slash + 1);
  const std::string tail = '.' + std::to_string(::getpid()) + '.' + std::to_string(counter++) + ".tmp";
  // A long name is cut, at a character's start, to leave a folder entry.
  const size_t room = NAME_MAX - 1 - tail.size();
  if (base.size() > room) {
    size_t cut = room;
    while (cut > 1 && (static_cast<unsigned char>(base[cut]) & 0xC0) == 0x80) --cut;
    base.resize(cut);
  }
  return dir + "/." + base + tail;
}

}  // namespace files

struct FileReplacement::State {
  std::string target, temporary;
  bool ended = false;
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
  if (::stat(target->c_str(), &st) == 0 ? !S_ISREG(st.st_mode) : errno != ENOENT) {
    fail(ERROR_ACCESS_DENIED);
    return;
  }
  const std::string dir = files::folder_of(*target);
  if (::stat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
    fail(ERROR_PATH_NOT_FOUND);
    return;
  }
  files::sweep_once(dir);
  std::string temporary;
  do {
    temporary = files::temporary_beside(*target);
  } while (::lstat(temporary.c_str(), &st) == 0);  // one a dead writer of the same number left
  state_ = std::make_unique<State>(State{std::move(*target), std::move(temporary)});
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

BOOL FileReplacement::Commit(Sync sync) {
  if (!state_ || state_->ended) return fail(ERROR_INVALID_FUNCTION);
  const std::string& temp = state_->temporary;
  const std::string& target = state_->target;
  const int fd = ::open(temp.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
  int error = fd < 0 ? errno : files::take_on(fd, target);
  bool ok = error == 0;
  if (ok && sync == Sync::kNow && ::fsync(fd) != 0) ok = false, error = errno;
  if (fd >= 0) ::close(fd);
  if (ok && !(sync == Sync::kDeferred ? files::swap_in(temp, target) : ::rename(temp.c_str(), target.c_str()) == 0))
    ok = false, error = errno;
  if (!ok) {
    Discard();
    return fail_errno(error);
  }
  state_->ended = true;
  note_folder_entry(target, true);
  return TRUE;
}

BOOL WriteFileReplacing(LPCSTR name, std::string_view bytes, Sync sync) {
  FileReplacement replacement(name);
  if (!replacement.ok()) return FALSE;
  // The old file's permissions before any byte goes in, so that the bytes
  // of a private file are never open to others.
  const int fd = ::open(replacement.temporary().c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd < 0) return fail_errno(errno);
  if (const int error = files::take_on(fd, replacement.target()); error != 0) {
    ::close(fd);
    return fail_errno(error);
  }
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      const int error = n < 0 ? errno : EIO;
      ::close(fd);
      return fail_errno(error);
    }
    bytes.remove_prefix(static_cast<size_t>(n));
  }
  if (::close(fd) != 0) return fail_errno(errno);
  return replacement.Commit(sync);
}

void FileReplacement::Discard() {
  if (!state_ || state_->ended) return;
  state_->ended = true;
  if (::unlink(state_->temporary.c_str()) == 0) note_folder_entry(state_->temporary);
}

}  // namespace zwin
