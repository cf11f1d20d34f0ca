// Pointer checks that never fault.
//
// Readability is asked of the kernel: process_vm_readv on our own process
// copies one byte of every page (the string check copies the text itself),
// and fails without a signal where memory is not readable. Write and execute
// rights come from a table of /proc/self/maps, read again whenever it does
// not confirm a right, so a mapping made later is seen at once.

#include <fcntl.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <mutex>
#include <shared_mutex>
#include <string>
#include <vector>

#include "win/system.h"

namespace {

constexpr size_t kBatch = 128;  // pages asked per system call

uintptr_t page_size() {
  static const uintptr_t size = static_cast<uintptr_t>(::sysconf(_SC_PAGESIZE));
  return size;
}

constexpr unsigned kRead = 1;
constexpr unsigned kWrite = 2;
constexpr unsigned kExecute = 4;

struct Region {
  uintptr_t start;
  uintptr_t end;
  unsigned rights;
};

class MapsTable {
 public:
  // Whether every byte of [first, last] has the right; reads the table anew
  // once when the cached one says no.
  bool allows(uintptr_t first, uintptr_t last, unsigned right) {
    {
      std::shared_lock<std::shared_mutex> lock(mutex_);
      if (loaded_ && covered(first, last, right)) return true;
    }
    std::unique_lock<std::shared_mutex> lock(mutex_);
    reload();
    return covered(first, last, right);
  }

 private:
  bool covered(uintptr_t first, uintptr_t last, unsigned right) const {
    uintptr_t at = first;
    auto it = std::upper_bound(regions_.begin(), regions_.end(), at,
                               [](uintptr_t a, const Region& r) { return a < r.start; });
    if (it == regions_.begin()) return false;
    --it;
    for (; it != regions_.end(); ++it) {
      if (it->start > at || at >= it->end || (it->rights & right) == 0) return false;
      if (last < it->end) return true;
      at = it->end;
    }
    return false;
  }

  void reload() {
    std::string text;
    int fd = ::open("/proc/self/maps", O_RDONLY | O_CLOEXEC);
    if (fd >= 0) {
      char chunk[16384];
      ssize_t got;
      while ((got = ::read(fd, chunk, sizeof chunk)) > 0 || (got < 0 && errno == EINTR)) {
        if (got > 0) text.append(chunk, static_cast<size_t>(got));
      }
      ::close(fd);
    }
    regions_.clear();
    const char* p = text.data();
    const char* end = p + text.size();
    while (p < end) {
      const char* line_end = static_cast<const char*>(std::memchr(p, '\n', static_cast<size_t>(end - p)));
      if (line_end == nullptr) line_end = end;
      Region r{};
      auto a = std::from_chars(p, line_end, r.start, 16);
      if (a.ec == std::errc() && a.ptr < line_end && *a.ptr == '-') {
        auto b = std::from_chars(a.ptr + 1, line_end, r.end, 16);
        if (b.ec == std::errc() && line_end - b.ptr >= 4) {
          const char* perms = b.ptr + 1;
          r.rights = (perms[0] == 'r' ? kRead : 0u) | (perms[1] == 'w' ? kWrite : 0u) | (perms[2] == 'x' ? kExecute : 0u);
          regions_.push_back(r);
        }
      }
      p = line_end + 1;
    }
    loaded_ = true;
  }

  std::shared_mutex mutex_;
  std::vector<Region> regions_;
  bool loaded_ = false;
};

MapsTable& maps() {
  static auto* table = new MapsTable;  // used by checks during process exit
  return *table;
}

// Reads `count` ranges of our own memory into `into`; the number of bytes
// copied, or -1.
ssize_t copy_own(const iovec* remote, size_t count, void* into, size_t bytes) {
  iovec local{into, bytes};
  return ::process_vm_readv(::getpid(), &local, 1, remote, count, 0);
}

// Whether the kernel lets us read our own memory this way (a seccomp
// profile may forbid it); the maps table answers otherwise.
bool kernel_copy_works() {
  static const bool works = [] {
    char source = 1, target = 0;
    iovec remote{&source, 1};
    return copy_own(&remote, 1, &target, 1) == 1;
  }();
  return works;
}

bool last_byte(uintptr_t first, UINT_PTR bytes, uintptr_t* last) {
  return first != 0 && !__builtin_add_overflow(first, bytes - 1, last);
}

bool readable(uintptr_t first, uintptr_t last) {
  if (!kernel_copy_works()) return maps().allows(first, last, kRead);
  const uintptr_t mask = ~(page_size() - 1);
  const uintptr_t last_page = last & mask;
  uintptr_t page = first & mask;
  uintptr_t at = first;
  iovec remote[kBatch];
  unsigned char sink[kBatch];
  for (;;) {
    size_t n = 0;
    bool done = false;
    while (n < kBatch && !done) {
      remote[n++] = iovec{reinterpret_cast<void*>(at), 1};
      done = page == last_page;
      page += page_size();
      at = page;
    }
    if (copy_own(remote, n, sink, n) != static_cast<ssize_t>(n)) return false;
    if (done) return true;
  }
}

}  // namespace

extern "C" {

BOOL IsBadReadPtr(LPCVOID pointer, UINT_PTR bytes) {
  if (bytes == 0) return FALSE;
  uintptr_t first = reinterpret_cast<uintptr_t>(pointer), last;
  return last_byte(first, bytes, &last) && readable(first, last) ? FALSE : TRUE;
}

BOOL IsBadWritePtr(LPVOID pointer, UINT_PTR bytes) {
  if (bytes == 0) return FALSE;
  uintptr_t first = reinterpret_cast<uintptr_t>(pointer), last;
  if (!last_byte(first, bytes, &last) || !readable(first, last)) return TRUE;
  return maps().allows(first, last, kWrite) ? FALSE : TRUE;
}

BOOL IsBadStringPtrA(LPCSTR text, UINT_PTR max) {
  if (max == 0) return FALSE;
  uintptr_t at = reinterpret_cast<uintptr_t>(text);
  if (at == 0) return TRUE;
  char chunk[4096];
  size_t limit = 128;  // most strings are short: ask for little first
  UINT_PTR left = max;
  while (left > 0) {
    uintptr_t to_page_end = page_size() - (at & (page_size() - 1));
    size_t n = static_cast<size_t>(std::min<UINT_PTR>({left, to_page_end, limit}));
    if (kernel_copy_works()) {
      iovec remote{reinterpret_cast<void*>(at), n};
      if (copy_own(&remote, 1, chunk, n) != static_cast<ssize_t>(n)) return TRUE;
    } else {
      if (!maps().allows(at, at + n - 1, kRead)) return TRUE;
      std::memcpy(chunk, reinterpret_cast<const void*>(at), n);
    }
    if (std::memchr(chunk, '\0', n) != nullptr) return FALSE;
    left -= n;
    if (__builtin_add_overflow(at, n, &at)) return TRUE;
    limit = sizeof chunk;
  }
  return FALSE;
}

BOOL IsBadCodePtr(FARPROC code) {
  uintptr_t at = reinterpret_cast<uintptr_t>(code);
  if (at == 0 || !readable(at, at)) return TRUE;
  return maps().allows(at, at, kExecute) ? FALSE : TRUE;
}

}  // extern "C"
