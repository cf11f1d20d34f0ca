// The share gate's holder told apart: the platform's processes from other
// programs.

#include "gate_holders.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <pthread.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>

#include "byte_locks.h"

namespace zwin::files {
namespace {

// The platform's library file, open to read for the life of the process;
// -1 where it cannot be.
int library_file() {
  static const int fd = [] {
    Dl_info info{};
    if (::dladdr(reinterpret_cast<void*>(&say_platform_process), &info) == 0 || info.dli_fname == nullptr) return -1;
    return ::open(info.dli_fname, O_RDONLY | O_CLOEXEC);
  }();
  return fd;
}

std::atomic<bool> said{false};

// A child's process id is not its parent's: it says so itself.
void forget_in_child() { said.store(false, std::memory_order_relaxed); }

// The process ids that hold a flock of the file `st` is, as the kernel
// lists them; calls `each(pid)` until it answers true. False when the list
// cannot be read.
template <class Each>
bool each_flock_holder(const struct stat& st, Each each) {
  FILE* locks = std::fopen("/proc/locks", "re");
  if (locks == nullptr) return false;
  char line[256];
  bool found = false;
  while (!found && std::fgets(line, sizeof line, locks) != nullptr) {
    // "1: FLOCK  ADVISORY  WRITE 1234 fe:00:56789 0 EOF"
    char kind[16], mode[16], access[16];
    long pid;
    unsigned major_id, minor_id;
    unsigned long inode;
    if (std::sscanf(line, "%*d: %15s %15s %15s %ld %x:%x:%lu", kind, mode, access, &pid, &major_id, &minor_id,
                    &inode) != 7)
      continue;
    if (std::strcmp(kind, "FLOCK") != 0 || inode != st.st_ino || makedev(major_id, minor_id) != st.st_dev) continue;
    found = each(static_cast<pid_t>(pid));
  }
  std::fclose(locks);
  return true;
}

bool platform_process(pid_t pid) {
  const int library = library_file();
  if (library < 0 || pid <= 0) return false;
  return bytes_locked_elsewhere(library, pid);
}

}  // namespace

void say_platform_process() {
  if (said.load(std::memory_order_relaxed)) return;
  static std::once_flag registered;
  std::call_once(registered, [] { ::pthread_atfork(nullptr, nullptr, forget_in_child); });
  static std::mutex mutex;
  std::lock_guard lock(mutex);
  if (said.load(std::memory_order_relaxed)) return;
  // A descriptor of this process's own: the parent's, inherited, holds
  // the parent's byte.
  const int fd = library_file() < 0 ? -1 : ::open(("/proc/self/fd/" + std::to_string(library_file())).c_str(),
                                                    O_RDONLY | O_CLOEXEC);
  if (fd >= 0 && !lock_bytes(fd, F_RDLCK, ::getpid())) ::close(fd);
  // The descriptor stays open, holding the byte, until the process ends.
  said.store(true, std::memory_order_relaxed);
}

bool gate_held_by_platform(int fd) {
  struct stat st;
  if (::fstat(fd, &st) != 0) return false;
  bool held = false, platform = true;
  const bool listed = each_flock_holder(st, [&](pid_t pid) {
    held = true;
    platform = platform_process(pid);
    return !platform;
  });
  return listed && (!held || platform);
}

}  // namespace zwin::files
