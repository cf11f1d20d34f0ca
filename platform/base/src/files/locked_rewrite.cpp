// Read, edit and atomic replacement of a file under its folder's lock.

#include "locked_rewrite.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <mutex>
#include <optional>
#include <string_view>
#include <utility>

#include "checked_open.h"
#include "temporary_files.h"
#include "unique_fd.h"
#include "win/file_replacement.h"
#include "win/path.h"

namespace zwin::files {
namespace {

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

LockedFile::LockedFile(const std::string& native, uint64_t most) : path_(native) {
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

  Fd in;
  const FileCheck check = open_checked(path_, most, &in, &st);
  if (check.ok()) {
    if (!read_bounded(in.get(), most, &text_).ok()) return;
    // A read-only file stays as it is, as on Windows (where the read-only
    // attribute stops even an administrator); the rename alone would not
    // stop us.
    if ((st.st_mode & 0222) == 0 || ::access(path_.c_str(), W_OK) != 0) return;
    exists_ = true;
  } else if (check.fault != FileFault::kNotFound) {
    return;
  }
  ok_ = true;
}

LockedFile::~LockedFile() = default;

bool LockedFile::replace(std::string_view text, Sync sync) {
  if (!ok_) return false;
  // A reader sees the old file or the new one, never a part.
  if (!WriteFileReplacing(path_.c_str(), text, sync)) return false;
  exists_ = true;
  return true;
}

bool rewrite_locked(const std::string& native, uint64_t most, const Edit& edit, Sync sync) {
  LockedFile file(native, most);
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
    // A second name for the synced file, put in place as the file itself
    // is. The link is held and marked while it has its temporary name, as a
    // replacement's file is, so one a killed sync left goes with a sweep;
    // and it goes after the rename too, which leaves both names as they were
    // where the copy is a name of that file already (a sync tried again).
    const std::string temp = temporary_beside(copy);
    if (::link(native.c_str(), temp.c_str()) != 0) return false;
    Fd held(hold_temporary(temp));
    const bool renamed = ::rename(temp.c_str(), copy.c_str()) == 0;
    ::unlink(temp.c_str());
    if (held.ok()) unmark(held.get());
    if (!renamed) return false;
  }
  return ::fsync(folder.fd()) == 0;
}

}  // namespace zwin::files
