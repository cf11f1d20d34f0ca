// The registry's files: cached reads, locked whole-file changes.

#include "registry_store.h"

#include <sys/stat.h>

#include <array>
#include <ctime>
#include <mutex>
#include <set>
#include <string>

#include "../files/checked_open.h"
#include "../files/locked_rewrite.h"
#include "win/error.h"
#include "win/file_read.h"
#include "win/path.h"

namespace zwin::registry {
namespace {

constexpr std::array<const char*, kRoots> kFileNames = {"HKEY_CLASSES_ROOT.reg", "HKEY_CURRENT_USER.reg",
                                                         "HKEY_LOCAL_MACHINE.reg"};
static_assert(kFileNames.size() == kRoots);

struct Identity {
  dev_t device = 0;
  ino_t inode = 0;
  off_t size = -1;
  timespec modified{};
  bool operator==(const Identity& o) const {
    return device == o.device && inode == o.inode && size == o.size && modified.tv_sec == o.modified.tv_sec &&
           modified.tv_nsec == o.modified.tv_nsec;
  }
};

struct Cached {
  std::mutex mutex;
  std::string root_folder;  // $ZIVRA_ROOT the copy was read under
  Identity identity;
  std::shared_ptr<const Hive> hive;
};

Cached& cache(int root) {
  static std::array<Cached, kRoots> all;
  return all[static_cast<size_t>(root)];
}

// The hive folder, made the first time the process asks for it under its
// Windows folder (a driver reads and writes its results several times a
// page), or again when asked to (a change found it gone).
std::string folder(bool make_again = false) {
  struct Made {
    std::mutex mutex;
    std::string windows, config;
  };
  static Made& made = *new Made;  // never destroyed: changes may come as the process ends
  const std::string now = windows_directory_native();
  std::lock_guard<std::mutex> lock(made.mutex);
  if (make_again || now != made.windows) {
    ::mkdir((now + "/SYSTEM32").c_str(), 0777);
    made.config = native_path("C:\\WINDOWS\\SYSTEM32\\CONFIG");
    ::mkdir(made.config.c_str(), 0777);
    made.windows = now;
  }
  return made.config;
}

std::string file_of(int root, bool make_again = false) {
  return folder(make_again) + '/' + kFileNames[static_cast<size_t>(root)];
}

// The copy of a root's file as it last reached the disk (see flush).
std::string saved_copy(const std::string& file) { return file + ".saved"; }

// A file's text, or, when the system went down before the file was
// written back, its copy's as last flushed.
std::string recovered(const std::string& file, std::string text) {
  if (Hive::whole(text)) return text;
  std::string saved;
  const bool read = read_file_checked(saved_copy(file), kMostHiveBytes, &saved).ok();
  return read && Hive::whole(saved) ? saved : text;
}

// File systems stamp modifications with a coarse clock, so a file changed
// within the last two seconds may change again without a new stamp: it is
// read again each time until it settles (inode and size catch the rest).
bool settled(const Identity& id) {
  timespec now{};
  ::clock_gettime(CLOCK_REALTIME, &now);
  return now.tv_sec - id.modified.tv_sec > 2;
}

// The files this process changed and has not synced since; synced when the
// process ends.
class Unsynced {
 public:
  ~Unsynced() {
    for (const std::string& path : paths_) files::sync_file(path, saved_copy(path));
  }
  void add(const std::string& path) {
    std::lock_guard<std::mutex> lock(mutex_);
    paths_.insert(path);
  }
  // Syncs the file if this process left it unsynced; false when that failed.
  bool sync(const std::string& path) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (paths_.count(path) == 0) return true;
    if (!files::sync_file(path, saved_copy(path))) return false;
    paths_.erase(path);
    return true;
  }

 private:
  std::mutex mutex_;
  std::set<std::string> paths_;
};

Unsynced& unsynced() {
  static Unsynced all;
  return all;
}

}  // namespace

std::shared_ptr<const Hive> snapshot(int root) {
  Cached& c = cache(root);
  const std::string path = file_of(root);
  std::lock_guard<std::mutex> lock(c.mutex);
  Identity id;
  struct stat st;
  const bool exists = ::stat(path.c_str(), &st) == 0;
  if (exists) id = Identity{st.st_dev, st.st_ino, st.st_size, st.st_mtim};
  if (c.hive && c.root_folder == path && c.identity == id && (!exists || settled(id))) return c.hive;
  std::string text;
  if (exists) {
    // Only a regular file within the bound is read; anything else in its
    // place is a root that cannot be read, not an empty one.
    files::Fd fd;
    const FileCheck check = files::open_checked(path, kMostHiveBytes, &fd, &st);
    if (check.fault != FileFault::kNotFound) {
      if (!check.ok() || !files::read_bounded(fd.get(), kMostHiveBytes, &text).ok()) return nullptr;
      id = Identity{st.st_dev, st.st_ino, st.st_size, st.st_mtim};
      text = recovered(path, std::move(text));
    }
  }
  c.hive = std::make_shared<const Hive>(Hive::parse(text));
  c.identity = id;
  c.root_folder = path;
  return c.hive;
}

namespace {

// One locked change of the root's file at path; false when the file could
// not be read or written. `ran` tells whether `op` ran.
bool change_file(const std::string& path, const Change& op, LONG& status, bool& changed, bool& ran) {
  status = ERROR_SUCCESS;
  changed = ran = false;
  return files::rewrite_locked(
      path, kMostHiveBytes,
      [&](std::string_view text) -> std::optional<std::string> {
        ran = true;
        // Only an empty text can be a file the system left unwritten.
        struct stat st;
        const bool present = !text.empty() || ::stat(path.c_str(), &st) == 0;
        Hive hive = Hive::parse(present ? recovered(path, std::string(text)) : std::string(text));
        status = op(hive, changed);
        if (status != ERROR_SUCCESS || !changed) return std::nullopt;
        return hive.text();
      },
      files::Sync::kDeferred);
}

}  // namespace

LONG change(int root, const Change& op) {
  LONG status = ERROR_SUCCESS;
  bool changed = false, ran = false;
  std::string path = file_of(root);
  bool written = change_file(path, op, status, changed, ran);
  if (!written && !ran) {
    // The folder may have gone since the process made it.
    path = file_of(root, true);
    written = change_file(path, op, status, changed, ran);
  }
  if (written && changed && status == ERROR_SUCCESS) unsynced().add(path);
  {
    Cached& c = cache(root);
    std::lock_guard<std::mutex> lock(c.mutex);
    c.hive.reset();
  }
  if (!written && status == ERROR_SUCCESS) return ERROR_CANTWRITE;
  return status;
}

LONG flush(int root) { return unsynced().sync(file_of(root)) ? ERROR_SUCCESS : ERROR_CANTWRITE; }

}  // namespace zwin::registry
