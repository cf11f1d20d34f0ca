// Pointer checks that never fault.
//
// Readability is asked of the kernel, which fails a copy from unreadable
// memory with EFAULT instead of a signal: one rt_sigprocmask call per page
// with an invalid "how" copies 8 bytes of the page and then refuses, changing
// nothing. It is the cheapest such copy (cheaper per page than
// process_vm_readv even in batches, which must pin every page). A string's
// bytes are read in place once their page is known readable. A write right
// is tried on each page: zero is added to one of its bytes atomically under
// the fault guard, which leaves the value as it was even with a writer on
// another thread (the system's own check writes each page too). A table of
// the mappings could not tell a right taken away since it was read.
// Execute rights come from a table of /proc/self/maps, read again whenever it
// does not confirm a right, so a mapping made later is seen at once.

#include <fcntl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <mutex>
#include <shared_mutex>
#include <string>
#include <vector>

#include "win/seh.h"
#include "win/system.h"

namespace {

constexpr int kNoSuchHow = 0x7FFF;  // an rt_sigprocmask "how" the kernel refuses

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

bool last_byte(uintptr_t first, UINT_PTR bytes, uintptr_t* last) {
  return first != 0 && !__builtin_add_overflow(first, bytes - 1, last);
}

// Whether the 8 bytes at `at` can be read: the kernel copies them in before
// it refuses the bad "how", and reports EFAULT when it cannot.
bool probe(uintptr_t at) {
  return ::syscall(SYS_rt_sigprocmask, kNoSuchHow, reinterpret_cast<void*>(at), nullptr, 8) != 0 && errno != EFAULT;
}

bool readable(uintptr_t first, uintptr_t last) {
  const uintptr_t page = page_size();
  uintptr_t at = first;
  for (;;) {
    uintptr_t page_start = at & ~(page - 1);
    // Eight bytes inside the same page, so no neighbour page is asked.
    if (!probe(std::min(at, page_start + page - 8))) return false;
    if (last - page_start < page) return true;
    at = page_start + page;
  }
}

// Whether the byte at `at` takes a write: zero added to it atomically (not
// instrumented: the byte may lie in a block's red zone, as any caller's
// pointer may), under the fault guard.
bool takes_write(uintptr_t at) {
  return zwin::seh_try(
      [at] {
        asm volatile("lock addb $0, (%0)" : : "r"(at) : "memory");
        return true;
      },
      [](EXCEPTION_POINTERS*) { return EXCEPTION_EXECUTE_HANDLER; }, [] { return false; });
}

bool writable(uintptr_t first, uintptr_t last) {
  const uintptr_t page = page_size();
  for (uintptr_t at = first;;) {
    if (!takes_write(at)) return false;
    const uintptr_t page_start = at & ~(page - 1);
    if (last - page_start < page) return true;
    at = page_start + page;
  }
}

// Reads the text in place once its page is known readable; not instrumented,
// because a string may run past the end of the block that holds it.
__attribute__((no_sanitize("address"))) bool has_nul(const char* text, size_t n) {
  for (size_t i = 0; i < n; ++i) {
    if (text[i] == '\0') return true;
  }
  return false;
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
  // The guarded write faults on a page that cannot be read as well, so no
  // read probe comes first.
  return last_byte(first, bytes, &last) && writable(first, last) ? FALSE : TRUE;
}

BOOL IsBadStringPtrA(LPCSTR text, UINT_PTR max) {
  if (max == 0) return FALSE;
  uintptr_t at = reinterpret_cast<uintptr_t>(text);
  if (at == 0) return TRUE;
  // Page by page: each is probed before any of its bytes is read.
  UINT_PTR left = max;
  while (left > 0) {
    uintptr_t to_page_end = page_size() - (at & (page_size() - 1));
    size_t n = static_cast<size_t>(std::min<UINT_PTR>(left, to_page_end));
    if (!readable(at, at + n - 1)) return TRUE;
    if (has_nul(reinterpret_cast<const char*>(at), n)) return FALSE;
    left -= n;
    if (__builtin_add_overflow(at, n, &at)) return TRUE;
  }
  return FALSE;
}

BOOL IsBadCodePtr(FARPROC code) {
  uintptr_t at = reinterpret_cast<uintptr_t>(code);
  if (at == 0 || !readable(at, at)) return TRUE;
  return maps().allows(at, at, kExecute) ? FALSE : TRUE;
}

}  // extern "C"
