// The floors of a page's hand-over on the application's thread, for a
// 300-dpi bitonal letter page's DIB (the 40-byte header, two colours and
// 3300 rows of 320 bytes), counted as this thread's CPU time:
//   warm   one memcpy between two buffers already in memory (the median of
//          15 rounds of 50 copies, a copy);
//   fresh  the least a copy out of a page mapping costs: a shared-memory
//          object another writer filled is mapped read-only, a new block
//          allocated, both pre-faulted in one call each by the source's
//          own helper, the page copied into it and the view unmapped (the
//          median of 15 pages; the filling is not counted). The blocks
//          stay until the last page, as a batch's pages stay queued, so
//          every copy writes memory the process never had, as the source's
//          do; a block freed and allocated again would come back from the
//          allocator already in memory.
//
//   page_memcpy      prints "page_memcpy dib_bytes=<n> us=<warm> fresh_us=<fresh>"

#include <fcntl.h>
#include <sys/mman.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "prefault.h"

namespace {

constexpr size_t kRowBytes = (2550 + 31) / 32 * 4;
constexpr size_t kDibBytes = 40 + 2 * 4 + kRowBytes * 3300;
constexpr int kRounds = 15;

double thread_cpu_seconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

double median(std::vector<double> v) {
  std::nth_element(v.begin(), v.begin() + static_cast<long>(v.size() / 2), v.end());
  return v[v.size() / 2];
}

double warm_copy() {
  std::vector<unsigned char> from(kDibBytes), to(kDibBytes);
  for (size_t i = 0; i < from.size(); ++i) from[i] = static_cast<unsigned char>(i * 131 + 7);
  std::memcpy(to.data(), from.data(), kDibBytes);
  constexpr int kCopies = 50;
  std::vector<double> rounds;
  for (int r = 0; r < kRounds; ++r) {
    const double start = thread_cpu_seconds();
    for (int c = 0; c < kCopies; ++c) {
      from[static_cast<size_t>(c)] ^= 1;  // a copy the compiler cannot drop
      std::memcpy(to.data(), from.data(), kDibBytes);
    }
    rounds.push_back((thread_cpu_seconds() - start) / kCopies);
  }
  return to[kDibBytes - 1] == from[kDibBytes - 1] ? median(rounds) : -1;
}

// One page through a fresh shared-memory object into a new block, kept in
// `blocks`; its timed part in seconds, -1 when the object cannot be had.
double fresh_copy(int round, std::vector<void*>& blocks) {
  const std::string name = "/page_memcpy." + std::to_string(getpid()) + "." + std::to_string(round);
  const int fd = shm_open(name.c_str(), O_RDWR | O_CREAT | O_EXCL, 0600);
  if (fd < 0) return -1;
  shm_unlink(name.c_str());
  double spent = -1;
  void* page = ftruncate(fd, kDibBytes) == 0 ? mmap(nullptr, kDibBytes, PROT_WRITE, MAP_SHARED, fd, 0) : MAP_FAILED;
  if (page != MAP_FAILED) {
    std::memset(page, 0x5A ^ round, kDibBytes);
    munmap(page, kDibBytes);
    const double start = thread_cpu_seconds();
    void* view = mmap(nullptr, kDibBytes, PROT_READ, MAP_SHARED, fd, 0);
    auto* block = static_cast<unsigned char*>(std::malloc(kDibBytes));
    blocks.push_back(block);
    if (view != MAP_FAILED && block != nullptr) {
      zv::prefault(view, kDibBytes, false);
      zv::prefault(block, kDibBytes, true);
      std::memcpy(block, view, kDibBytes);
      spent = block[kDibBytes - 1] == (0x5A ^ round) ? 0 : -1;
    }
    if (view != MAP_FAILED) munmap(view, kDibBytes);
    if (spent == 0) spent = thread_cpu_seconds() - start;
  }
  close(fd);
  return spent;
}

}  // namespace

int main() {
  const double warm = warm_copy();
  std::vector<double> fresh;
  std::vector<void*> blocks;
  for (int r = 0; r < kRounds; ++r) {
    const double spent = fresh_copy(r, blocks);
    if (spent < 0) {
      std::fprintf(stderr, "page_memcpy: no shared-memory object\n");
      return 1;
    }
    fresh.push_back(spent);
  }
  for (void* block : blocks) std::free(block);
  if (warm < 0) return 1;
  std::printf("page_memcpy dib_bytes=%zu us=%.1f fresh_us=%.1f\n", kDibBytes, warm * 1e6, median(fresh) * 1e6);
  return 0;
}
