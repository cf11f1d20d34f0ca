// Read, edit and atomic replacement of a file under its folder's lock.

#include "locked_rewrite.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <mutex>
#include <optional>
#include <set>
#include <string_view>
#include <utility>

#include "../profiles/profile_cache.h"
#include "win/path.h"

namespace zwin::files {
namespace {

class Fd {
 public:
  explicit Fd(int fd = -1) : fd_(fd) {}
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  ~Fd() { reset(); }
  int get() const { return fd_; }
  bool ok() const { return fd_ >= 0; }
  int release() { return std::exchange(fd_, -1); }
  void reset(int fd = -1) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = fd;
  }

 private:
  int fd_;
};

bool write_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    bytes.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}

// Puts the file at temp in path's place, as rename does. Exchanging the two
// names and removing the old file spares the wait for the disk some file
// systems add to a rename over a file not yet written back (the deferred
// flush stands in for it); a first file, or a file system without the
// exchange, is renamed.
bool swap_in(const std::string& temp, const std::string& path) {
  if (::renameat2(AT_FDCWD, temp.c_str(), AT_FDCWD, path.c_str(), RENAME_EXCHANGE) == 0) {
    ::unlink(temp.c_str());
    return true;
  }
  return ::rename(temp.c_str(), path.c_str()) == 0;
}

// A new name for a temporary file beside path: ".NAME.PID.N.tmp", which
// tells whose it is.
std::string temp_beside(const std::string& path) {
  static std::atomic<unsigned> counter{0};
  const size_t slash = path.rfind('/');
  const std::string dir = slash == std::string::npos ? std::string(".") : path.substr(0, slash);
  const std::string base = path.substr(slash + 1);
  return dir + "/." + base + '.' + std::to_string(::getpid()) + '.' + std::to_string(counter++) + ".tmp";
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

// The process that made a temporary file named as temp_beside names them.
std::optional<pid_t> temp_owner(std::string_view name) {
  if (!name.starts_with('.') || !name.ends_with(".tmp")) return std::nullopt;
  name.remove_suffix(4);
  if (!take_number(name)) return std::nullopt;
  const std::optional<long> pid = take_number(name);
  if (!pid || *pid <= 0 || name.size() < 2) return std::nullopt;
  return static_cast<pid_t>(*pid);
}

bool running(pid_t pid) { return ::kill(pid, 0) == 0 || errno == EPERM; }

// Removes the temporary files that writers killed before their rename left
// in the folder, so they do not pile up. A file of a process that still
// runs is never touched: it may be writing it now.
void remove_dead_temps(const std::string& dir, int folder) {
  const int fd = ::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  DIR* entries = ::fdopendir(fd);
  if (entries == nullptr) {
    ::close(fd);
    return;
  }
  while (const dirent* entry = ::readdir(entries)) {
    if (entry->d_type != DT_REG && entry->d_type != DT_UNKNOWN) continue;
    const std::optional<pid_t> owner = temp_owner(entry->d_name);
    if (owner && !running(*owner) && ::unlinkat(folder, entry->d_name, 0) == 0)
      zwin::note_folder_entry(dir + '/' + entry->d_name);
  }
  ::closedir(entries);
}

// Writes bytes to a new file in path's folder and renames it over path; a
// reader sees the old file or the new one, never a part. mode < 0: a new
// file, whose permissions come from the umask.
bool replace_file(const std::string& path, std::string_view bytes, int mode, Sync sync) {
  std::string temp;
  Fd fd;
  for (int attempt = 0; attempt < 100 && !fd.ok(); ++attempt) {
    temp = temp_beside(path);
    fd.reset(::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
    if (!fd.ok() && errno != EEXIST) return false;
  }
  if (!fd.ok()) return false;
  bool ok = (mode < 0 || ::fchmod(fd.get(), static_cast<mode_t>(mode)) == 0) && write_all(fd.get(), bytes) &&
            (sync == Sync::kDeferred || ::fsync(fd.get()) == 0);
  ok = ::close(fd.release()) == 0 && ok;
  if (ok) ok = sync == Sync::kDeferred ? swap_in(temp, path) : ::rename(temp.c_str(), path.c_str()) == 0;
  if (!ok) ::unlink(temp.c_str());
  if (ok) zwin::note_folder_entry(path);
  return ok;
}

// Never destroyed: the registry's last flush runs as the process ends.
std::mutex& write_mutex() {
  static std::mutex& m = *new std::mutex;
  return m;
}

// The folder of a native path, or "" when it has none.
std::string folder_of(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return {};
  return slash == 0 ? "/" : path.substr(0, slash);
}

// What this thread holds: the writer mutex (how many holds) and the folders
// it has locked, by device and inode. A thread that holds a file (a
// LockedFile) may write other files meanwhile, even in the same folder,
// without waiting on itself. Plain data, so it outlives nothing: the
// registry's last flush runs after the thread's objects are gone.
struct Held {
  struct Folder {
    dev_t device;
    ino_t inode;
  };
  static constexpr int kMaxFolders = 8;
  int depth = 0;
  int folders = 0;
  Folder folder[kMaxFolders];

  bool holds(const struct stat& st) const {
    for (int i = 0; i < folders; ++i) {
      if (folder[i].device == st.st_dev && folder[i].inode == st.st_ino) return true;
    }
    return false;
  }
};

Held& held() {
  thread_local Held state;
  return state;
}

}  // namespace

// The writer mutex and a folder's lock, each taken unless this thread holds
// it already; the folder stays open for a sync of its entries.
class FolderHold {
 public:
  explicit FolderHold(const std::string& dir) {
    Held& h = held();
    if (h.depth++ == 0) write_mutex().lock();
    folder_.reset(::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    struct stat st;
    if (!folder_.ok() || ::fstat(folder_.get(), &st) != 0) return;
    if (h.holds(st)) {
      ok_ = true;
      return;
    }
    if (h.folders == Held::kMaxFolders) return;
    while (::flock(folder_.get(), LOCK_EX) != 0) {
      if (errno != EINTR) return;
    }
    h.folder[h.folders++] = {st.st_dev, st.st_ino};
    ok_ = locked_ = true;
  }
  ~FolderHold() {
    Held& h = held();
    if (locked_) --h.folders;  // holds nest: this one is the last taken
    folder_.reset();           // closing the folder releases its lock
    if (--h.depth == 0) write_mutex().unlock();
  }
  FolderHold(const FolderHold&) = delete;
  FolderHold& operator=(const FolderHold&) = delete;
  bool ok() const { return ok_; }
  int fd() const { return folder_.get(); }

 private:
  Fd folder_;
  bool ok_ = false, locked_ = false;
};

LockedFile::LockedFile(const std::string& native) : path_(native) {
  struct stat st;
  if (::lstat(path_.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
    // Write through a link to its file rather than replacing the link.
    char resolved[PATH_MAX];
    if (::realpath(path_.c_str(), resolved) == nullptr) return;
    path_ = resolved;
  }
  dir_ = folder_of(path_);
  // Windows does not create folders.
  if (dir_.empty()) return;
  hold_ = std::make_unique<FolderHold>(dir_);
  if (!hold_->ok()) return;

  // Without blocking: a FIFO in the file's place would wait for a writer.
  Fd in(::open(path_.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
  if (in.ok()) {
    if (::fstat(in.get(), &st) != 0 || !S_ISREG(st.st_mode) || !profile::read_to_end(in.get(), text_)) return;
    // A read-only file stays as it is, as on Windows (where the read-only
    // attribute stops even an administrator); the rename alone would not
    // stop us.
    if ((st.st_mode & 0222) == 0 || ::access(path_.c_str(), W_OK) != 0) return;
    mode_ = static_cast<int>(st.st_mode & 07777);
    exists_ = true;
  } else if (errno != ENOENT) {
    return;
  }
  ok_ = true;
}

LockedFile::~LockedFile() = default;

// A folder's first replacement in this process sweeps it: a writer killed
// while this process runs leaves its file for the next process, and the
// hot paths (a registry value a page) read no folder again.
static bool first_replacement_in(const std::string& dir) {
  static auto& swept = *new std::set<std::string>;  // the writer mutex guards it
  return swept.insert(dir).second;
}

bool LockedFile::replace(std::string_view text, Sync sync) {
  if (!ok_) return false;
  if (first_replacement_in(dir_)) remove_dead_temps(dir_, hold_->fd());
  if (!replace_file(path_, text, mode_, sync)) return false;
  exists_ = true;
  return true;
}

bool rewrite_locked(const std::string& native, const Edit& edit, Sync sync) {
  LockedFile file(native);
  if (!file.ok()) return false;
  std::optional<std::string> edited = edit(file.text());
  if (!edited) return true;
  return file.replace(*edited, sync);
}

bool sync_file(const std::string& native, const std::string& copy) {
  const std::string dir = folder_of(native);
  if (dir.empty()) return false;
  FolderHold folder(dir);
  if (!folder.ok()) return false;
  Fd file(::open(native.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
  if (!file.ok() || ::fsync(file.get()) != 0) return false;
  if (!copy.empty()) {
    // A second name for the synced file, put in place as the file itself is.
    const std::string temp = temp_beside(copy);
    if (::link(native.c_str(), temp.c_str()) != 0) return false;
    if (::rename(temp.c_str(), copy.c_str()) != 0) {
      ::unlink(temp.c_str());
      return false;
    }
  }
  return ::fsync(folder.fd()) == 0;
}

}  // namespace zwin::files
