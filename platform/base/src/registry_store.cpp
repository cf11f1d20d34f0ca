// The registry's files: cached reads, locked whole-file changes.

#include "registry_store.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <ctime>
#include <mutex>
#include <string>

#include "locked_rewrite.h"
#include "profile_cache.h"
#include "win/error.h"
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

// The hive folder, made on first use.
std::string folder() {
  const std::string system = windows_directory_native() + "/SYSTEM32";
  ::mkdir(system.c_str(), 0777);
  std::string config = native_path("C:\\WINDOWS\\SYSTEM32\\CONFIG");
  ::mkdir(config.c_str(), 0777);
  return config;
}

std::string file_of(int root) { return folder() + '/' + kFileNames[static_cast<size_t>(root)]; }

// File systems stamp modifications with a coarse clock, so a file changed
// within the last two seconds may change again without a new stamp: it is
// read again each time until it settles (inode and size catch the rest).
bool settled(const Identity& id) {
  timespec now{};
  ::clock_gettime(CLOCK_REALTIME, &now);
  return now.tv_sec - id.modified.tv_sec > 2;
}

}  // namespace

std::shared_ptr<const Hive> snapshot(int root) {
  Cached& c = cache(root);
  const std::string path = file_of(root);
  std::lock_guard<std::mutex> lock(c.mutex);
  Identity id;
  struct stat st;
  const bool exists = ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
  if (exists) id = Identity{st.st_dev, st.st_ino, st.st_size, st.st_mtim};
  if (c.hive && c.root_folder == path && c.identity == id && (!exists || settled(id))) return c.hive;
  std::string text;
  if (exists) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd >= 0) {
      struct stat opened;
      if (::fstat(fd, &opened) == 0) id = Identity{opened.st_dev, opened.st_ino, opened.st_size, opened.st_mtim};
      if (!profile::read_to_end(fd, text)) text.clear();
      ::close(fd);
    }
  }
  c.hive = std::make_shared<const Hive>(Hive::parse(text));
  c.identity = id;
  c.root_folder = path;
  return c.hive;
}

LONG change(int root, const Change& op) {
  LONG status = ERROR_SUCCESS;
  const bool written = files::rewrite_locked(file_of(root), [&](std::string_view text) -> std::optional<std::string> {
    Hive hive = Hive::parse(text);
    bool changed = false;
    status = op(hive, changed);
    if (status != ERROR_SUCCESS || !changed) return std::nullopt;
    return hive.text();
  });
  {
    Cached& c = cache(root);
    std::lock_guard<std::mutex> lock(c.mutex);
    c.hive.reset();
  }
  if (!written && status == ERROR_SUCCESS) return ERROR_CANTWRITE;
  return status;
}

}  // namespace zwin::registry
