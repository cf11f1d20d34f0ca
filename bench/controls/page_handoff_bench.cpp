// The page hand-off of the scanning server: a bitonal letter page at
// 300 dpi (2550 x 3300, a packed 1-bit DIB of 1,056,048 bytes) handed to a
// reader process 200 times, each road in a process of its own:
//   ours  what the page result collection does at each page end and at the
//         host's Remove 1: ZDibMapDIBToFile of DibMap.dll (loaded by name)
//         copies the DIB behind its header into the named mapping
//         "ZIVRAXXX", the DIB is freed, the reader process opens the
//         mapping by name and copies the page out, then the mapping handle
//         is closed;
//   peer  the same bytes through a POSIX shared-memory object made,
//         sized, mapped, filled and unmapped per page, the reader opening
//         it by name and copying the page out, then the object unlinked.
// The reader is a child process (this program again) told of each page
// through a pipe and answering when it has copied it. Each road's figure is
// the median page of its run; the roads alternate for 5 rounds each and the
// fastest round of each counts (both roads wait on the reader's wake-up
// twice a page, which the machine's load moves most). The controls' own bookkeeping around the
// call (a record in a collection) is not in the figure: the scanning of a
// page by the simulated board would dwarf the hand-off.
// Prints "page_handoff ours_us=<x> peer_us=<y> ratio=<x/y>". With --rounds N
// it runs N rounds instead, the road that goes first alternating, and also
// prints each round and the medians and spread of the rounds' ratios.

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "dibmap.h"
#include "win/mapping.h"
#include "win/memory.h"
#include "win/module.h"

namespace {

constexpr int kPages = 200;
constexpr int kRounds = 5;
constexpr int kWidth = 2550, kHeight = 3300;
constexpr size_t kPitch = (kWidth + 31) / 32 * 4;
constexpr size_t kDibSize = 40 + 8 + kPitch * kHeight;
constexpr const char* kShmName = "/zv_page_handoff";

std::vector<uint8_t> page_dib() {
  std::vector<uint8_t> dib(kDibSize);
  const uint32_t header[] = {40, kWidth, kHeight};
  std::memcpy(dib.data(), header, sizeof header);
  const uint16_t planes_bits[] = {1, 1};
  std::memcpy(dib.data() + 12, planes_bits, 4);
  const uint32_t white = 0xFFFFFF;
  std::memcpy(dib.data() + 44, &white, 4);
  for (size_t i = 48; i < dib.size(); ++i) dib[i] = static_cast<uint8_t>((i * 2654435761u) >> 24);
  return dib;
}

// --- The reader ----------------------------------------------------------------

int reader(const std::string& road, int in, int out) {
  std::vector<uint8_t> copy(kDibSize + 20);
  char go;
  while (read(in, &go, 1) == 1) {
    size_t got = 0;
    if (road == "ours") {
      HANDLE m = OpenFileMappingA(FILE_MAP_READ, FALSE, "ZIVRAXXX");
      if (const void* v = m != 0 ? MapViewOfFile(m, FILE_MAP_READ, 0, 0, 20 + kDibSize) : nullptr) {
        std::memcpy(copy.data(), v, 20 + kDibSize);
        got = 20 + kDibSize;
        UnmapViewOfFile(v);
      }
      if (m != 0) CloseHandle(m);
    } else {
      const int fd = shm_open(kShmName, O_RDONLY, 0);
      if (void* v = fd >= 0 ? mmap(nullptr, kDibSize, PROT_READ, MAP_SHARED, fd, 0) : MAP_FAILED; v != MAP_FAILED) {
        std::memcpy(copy.data(), v, kDibSize);
        got = kDibSize;
        munmap(v, kDibSize);
      }
      if (fd >= 0) close(fd);
    }
    const char done = got != 0 ? '1' : '0';
    if (write(out, &done, 1) != 1) return 1;
  }
  return 0;
}

// --- A road --------------------------------------------------------------------

struct Child {
  pid_t pid;
  int to, from;
};

Child start_reader(const char* self, const std::string& road) {
  int down[2], up[2];
  if (pipe(down) != 0 || pipe(up) != 0) std::abort();
  const pid_t pid = fork();
  if (pid == 0) {
    dup2(down[0], 3);
    dup2(up[1], 4);
    execl(self, self, "--reader", road.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  close(down[0]);
  close(up[1]);
  return {pid, down[1], up[0]};
}

bool hand_over(const Child& reader) {
  char go = 'g', done = 0;
  return write(reader.to, &go, 1) == 1 && read(reader.from, &done, 1) == 1 && done == '1';
}

double ours_page(const std::vector<uint8_t>& bytes, decltype(&ZDibMapDIBToFile) copy, const Child& reader) {
  // The scan control's DIB is the receiver's block: made before the timing.
  HGLOBAL dib = GlobalAlloc(GMEM_MOVEABLE, bytes.size());
  std::memcpy(GlobalLock(dib), bytes.data(), bytes.size());
  GlobalUnlock(dib);
  const auto t0 = std::chrono::steady_clock::now();
  HANDLE mapping = 0;
  DWORD size = 0;
  if (copy(dib, "ZIVRAXXX", kWidth, static_cast<SHORT>(kHeight), 32, 32, &mapping, &size) != 0) std::abort();
  GlobalFree(dib);
  if (!hand_over(reader)) std::abort();
  CloseHandle(mapping);
  return std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count();
}

double peer_page(const std::vector<uint8_t>& bytes, const Child& reader) {
  const auto t0 = std::chrono::steady_clock::now();
  const int fd = shm_open(kShmName, O_RDWR | O_CREAT | O_EXCL, 0600);
  if (fd < 0 || ftruncate(fd, static_cast<off_t>(bytes.size())) != 0) std::abort();
  void* v = mmap(nullptr, bytes.size(), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
  if (v == MAP_FAILED) std::abort();
  std::memcpy(v, bytes.data(), bytes.size());
  munmap(v, bytes.size());
  close(fd);
  if (!hand_over(reader)) std::abort();
  shm_unlink(kShmName);
  return std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count();
}

// One road's run: the median page in microseconds.
int road(const char* self, const std::string& which) {
  const std::vector<uint8_t> bytes = page_dib();
  decltype(&ZDibMapDIBToFile) copy = nullptr;
  if (which == "ours") {
    HMODULE dibmap = LoadLibraryA("DibMap.dll");
    copy = reinterpret_cast<decltype(copy)>(reinterpret_cast<void*>(GetProcAddress(dibmap, "ZDibMapDIBToFile")));
    if (copy == nullptr) {
      std::fprintf(stderr, "page_handoff: DibMap.dll or its ZDibMapDIBToFile not found\n");
      return 1;
    }
  }
  const Child reader = start_reader(self, which);
  std::vector<double> us;
  for (int i = 0; i < kPages; ++i) us.push_back(which == "ours" ? ours_page(bytes, copy, reader) : peer_page(bytes, reader));
  close(reader.to);
  close(reader.from);
  waitpid(reader.pid, nullptr, 0);
  std::nth_element(us.begin(), us.begin() + kPages / 2, us.end());
  std::printf("%.1f\n", us[kPages / 2]);
  return 0;
}

double run_road(const char* self, const char* which) {
  const std::string command = std::string("'") + self + "' --road " + which;
  FILE* p = popen(command.c_str(), "r");
  double us = -1;
  if (p == nullptr || std::fscanf(p, "%lf", &us) != 1) us = -1;
  if (p != nullptr) pclose(p);
  return us;
}

// The median of a list (it is reordered).
double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  const size_t n = v.size();
  return n % 2 == 1 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::string(argv[1]) == "--reader") return reader(argv[2], 3, 4);
  if (argc == 3 && std::string(argv[1]) == "--road") return road(argv[0], argv[2]);
  // --rounds N: N interleaved rounds (the road that goes first alternates),
  // each round's figures and ratio printed, then the medians and the spread
  // of the ratios.
  int rounds = kRounds;
  const bool listed = argc == 3 && std::string(argv[1]) == "--rounds";
  if (listed) rounds = std::max(1, std::atoi(argv[2]));
  std::vector<double> ours_runs, peer_runs, ratios;
  for (int round = 0; round < rounds; ++round) {
    const bool ours_first = round % 2 == 0;
    double ours = ours_first ? run_road(argv[0], "ours") : -1;
    const double peer = run_road(argv[0], "peer");
    if (!ours_first) ours = run_road(argv[0], "ours");
    if (ours <= 0 || peer <= 0) {
      std::fprintf(stderr, "page_handoff: a road failed\n");
      return 1;
    }
    ours_runs.push_back(ours);
    peer_runs.push_back(peer);
    ratios.push_back(ours / peer);
    if (listed) std::printf("page_handoff_round %d ours_us=%.1f peer_us=%.1f ratio=%.3f\n", round + 1, ours, peer, ours / peer);
  }
  const double ours = *std::min_element(ours_runs.begin(), ours_runs.end());
  const double peer = *std::min_element(peer_runs.begin(), peer_runs.end());
  std::printf("page_handoff ours_us=%.1f peer_us=%.1f ratio=%.2f\n", ours, peer, ours / peer);
  if (listed) {
    std::sort(ratios.begin(), ratios.end());
    std::printf("page_handoff_rounds n=%d median_ours_us=%.1f median_peer_us=%.1f median_ratio=%.3f "
                "ratio_min=%.3f ratio_q1=%.3f ratio_q3=%.3f ratio_max=%.3f\n",
                rounds, median(ours_runs), median(peer_runs), median(ratios), ratios.front(),
                ratios[ratios.size() / 4], ratios[(ratios.size() * 3) / 4], ratios.back());
  }
  return 0;
}
