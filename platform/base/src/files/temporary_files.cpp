// Temporary files of replacements: their names, mark and lock, the sweep of
// those killed writers left, and the ones reserved for their writers.

#include "temporary_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <map>
#include <mutex>
#include <set>
#include <string_view>
#include <utility>

#include "byte_locks.h"
#include "win/path.h"

namespace zwin::files {
namespace {

constexpr const char* kMark = kReplacementMark;
constexpr char kMarkValue[] = "1";

// The lock: an open-file-description lock on one byte far past any data
// (the share modes' marks lie just below it), which holds across PID
// namespaces and, where the file system keeps such locks, across machines.
// Its writer holds it for writing; a sweep takes it for reading, and may
// remove the file only when it gets it.
constexpr off_t kHeldByte = off_t{0x7FFF'FFFF'0001'0000};

bool lock_held_byte(int fd, short type) { return lock_bytes(fd, type, kHeldByte); }

bool marked(int fd) {
  char value[sizeof kMarkValue] = {};
  return ::fgetxattr(fd, kMark, value, sizeof value) == sizeof kMarkValue - 1 &&
         std::string_view(value, sizeof kMarkValue - 1) == kMarkValue;
}

// Takes the digits that end s after its last '.' off s; false when there are
// none or too many to be a process id or a count.
bool take_number(std::string_view& s) {
  const size_t dot = s.rfind('.');
  if (dot == std::string_view::npos || dot + 1 == s.size() || s.size() - dot - 1 > 10) return false;
  for (char c : s.substr(dot + 1)) {
    if (c < '0' || c > '9') return false;
  }
  s = s.substr(0, dot);
  return true;
}

// Whether a folder entry has the temporary files' name form.
bool temporary_shape(std::string_view name) {
  if (!name.starts_with('.') || !name.ends_with(".tmp")) return false;
  name.remove_suffix(4);
  return take_number(name) && take_number(name) && name.size() >= 2;
}

// Whether the entry `name` of the folder is a killed writer's temporary file
// this user may remove: marked, ours, and held by nobody. The lock taken
// stays on `fd` until it is closed, so no writer takes the file meanwhile.
bool abandoned(int dir, const char* name, int fd) {
  struct stat st, now;
  return ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid() && marked(fd) &&
         lock_held_byte(fd, F_RDLCK) &&
         // still the file of that name, not one made since
         ::fstatat(dir, name, &now, AT_SYMLINK_NOFOLLOW) == 0 && now.st_dev == st.st_dev && now.st_ino == st.st_ino;
}

void sweep(const std::string& dir, const std::string& keep) {
  const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  DIR* entries = ::fdopendir(fd);
  if (entries == nullptr) {
    ::close(fd);
    return;
  }
  while (const dirent* entry = ::readdir(entries)) {
    if (entry->d_type != DT_REG && entry->d_type != DT_UNKNOWN) continue;
    if (!temporary_shape(entry->d_name) || keep == entry->d_name) continue;
    // Without blocking: the name may have become a FIFO since it was read.
    const int file = ::openat(fd, entry->d_name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (file < 0) continue;
    if (abandoned(fd, entry->d_name, file) && ::unlinkat(fd, entry->d_name, 0) == 0)
      note_folder_entry(dir + '/' + entry->d_name);
    ::close(file);
  }
  ::closedir(entries);
}

struct Reserved {
  std::mutex mutex;
  std::map<std::pair<dev_t, ino_t>, bool> claimed;
};

// Never destroyed: a replacement may end in another static's destructor.
Reserved& reserved() {
  static Reserved& table = *new Reserved;
  return table;
}

// Locked before it is marked, so no sweep ever sees it marked and free;
// where it cannot be locked it stays unmarked, and a sweep leaves it.
bool hold(int fd) {
  if (!lock_held_byte(fd, F_WRLCK)) return false;
  ::fsetxattr(fd, kMark, kMarkValue, sizeof kMarkValue - 1, 0);
  return true;
}

}  // namespace

std::string temporary_beside(const std::string& path, const char* suffix) {
  static std::atomic<unsigned> counter{0};
  const size_t slash = path.rfind('/');
  const std::string dir = slash == std::string::npos ? std::string(".") : path.substr(0, slash);
  std::string base = path.substr(slash + 1);
  const std::string tail = '.' + std::to_string(::getpid()) + '.' + std::to_string(counter++) + suffix;
  // A long name is cut, at a character's start, to leave a folder entry.
  const size_t room = NAME_MAX - 1 - tail.size();
  if (base.size() > room) {
    size_t cut = room;
    while (cut > 1 && (static_cast<unsigned char>(base[cut]) & 0xC0) == 0x80) --cut;
    base.resize(cut);
  }
  return dir + "/." + base + tail;
}

int create_temporary(const std::string& path, std::string* temporary) {
  int fd;
  do {  // a name a killed writer of the same number left is passed over
    *temporary = temporary_beside(path);
    fd = ::open(temporary->c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  } while (fd < 0 && errno == EEXIST);
  if (fd < 0) return -1;
  hold(fd);
  note_folder_entry(*temporary, true);
  return fd;
}

int hold_temporary(const std::string& temporary) {
  const int fd = ::open(temporary.c_str(), O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd >= 0 && !hold(fd)) {
    ::close(fd);
    return -1;
  }
  return fd;
}

void unmark(int fd) { ::fremovexattr(fd, kMark); }

void mark_left(const std::string& temporary) {
  ::lsetxattr(temporary.c_str(), kMark, kMarkValue, sizeof kMarkValue - 1, 0);
}

void sweep_once(const std::string& dir, const std::string& keep) {
  // A folder's first replacement in this process sweeps it: a writer killed
  // while this process runs leaves its file for the next process, and the
  // hot paths (a page, a registry value) read no folder again.
  static std::mutex& mutex = *new std::mutex;
  static auto& swept = *new std::set<std::string>;
  {
    std::lock_guard lock(mutex);
    if (!swept.insert(dir).second) return;
  }
  sweep(dir, keep);
}

void reserve_temporary(dev_t device, ino_t inode) {
  std::lock_guard lock(reserved().mutex);
  reserved().claimed[{device, inode}] = false;
}

void release_temporary(dev_t device, ino_t inode) {
  std::lock_guard lock(reserved().mutex);
  reserved().claimed.erase({device, inode});
}

bool claim_temporary(dev_t device, ino_t inode) {
  std::lock_guard lock(reserved().mutex);
  auto it = reserved().claimed.find({device, inode});
  if (it == reserved().claimed.end() || it->second) return false;
  it->second = true;
  return true;
}

bool reserved_temporary(dev_t device, ino_t inode) {
  std::lock_guard lock(reserved().mutex);
  return reserved().claimed.contains({device, inode});
}

}  // namespace zwin::files
