// Register round trips and DMA reads through the kernel host and the board:
//   register_roundtrip: a 32-bit write and read-back of a mailbox register
//     through the HAL, which finds the simulated device that owns the
//     address and lets it answer. No plain operation does that work (a
//     store and load of a host word is a few cycles of another job), so it
//     prints as a figure without a peer:
//     "register_roundtrip ns_per_trip=<x> trips_per_second=<y>";
//   dma_1MB, dma_32MB: descriptor lists (one descriptor a host page, at most
//     256 a pass) moving board memory into a locked host buffer, beside
//     memcpy of the same bytes between two host buffers, the copy that the
//     board's DMA engine makes: "<name> ours_ms=<x> peer_ms=<y> ratio=<x/y>".
// Each figure is the best of several runs.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <vector>

#include "acbboard/board.h"
#include "win/kernel/host.h"
#include "win/kernel/ntddk.h"

namespace {

using Clock = std::chrono::steady_clock;

double ms_since(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

template <class F>
double best_of(int runs, F&& f) {
  double best = 1e300;
  for (int i = 0; i < runs; ++i) {
    auto start = Clock::now();
    f();
    best = std::min(best, ms_since(start));
  }
  return best;
}

void report(const char* name, double ours, double peer) {
  std::printf("%s ours_ms=%.3f peer_ms=%.3f ratio=%.2f\n", name, ours, peer, ours / peer);
}

struct Windows {
  volatile ULONG* registers;
  volatile ULONG* memory;
};

Windows map_board() {
  zwin::kernel::pci::SlotConfig slot;
  slot.service = "none";
  slot.properties["MemorySize"] = "0x4000000";
  zwin::kernel::configure_bus({slot});
  auto* board = static_cast<acbboard::Board*>(zwin::kernel::bus_device(1).get());
  PHYSICAL_ADDRESS r{}, m{};
  r.QuadPart = static_cast<LONGLONG>(zwin::kernel::bus_bar_address(1, 0));
  m.QuadPart = static_cast<LONGLONG>(zwin::kernel::bus_bar_address(1, 1));
  return {static_cast<volatile ULONG*>(MmMapIoSpace(r, acbboard::kRegisterWindowBytes, MmNonCached)),
          static_cast<volatile ULONG*>(MmMapIoSpace(m, board->memory_window_bytes(), MmNonCached))};
}

// Moves `bytes` from board address `source` into the locked `host` buffer.
bool dma_read(const Windows& w, uint32_t source, uint8_t* host, size_t bytes) {
  const uint32_t list = READ_REGISTER_ULONG(w.registers + acbboard::kMailbox1 / 4);
  ULONG descriptors[256 * 4];
  size_t done = 0;
  while (done < bytes) {
    size_t n = 0;
    while (done < bytes && n < 256) {
      size_t chunk = std::min<size_t>(bytes - done, PAGE_SIZE - (reinterpret_cast<uintptr_t>(host + done) & (PAGE_SIZE - 1)));
      ULONG* d = descriptors + 4 * n;
      d[0] = static_cast<ULONG>(MmGetPhysicalAddress(host + done).QuadPart);
      d[1] = static_cast<ULONG>(source + done);
      d[2] = static_cast<ULONG>(chunk);
      d[3] = (list + 16 * static_cast<ULONG>(n + 1)) | 8;
      done += chunk;
      ++n;
    }
    descriptors[4 * (n - 1) + 3] |= 6;
    WRITE_REGISTER_BUFFER_ULONG(w.memory + (list & 0x0FFFFFFF) / 4, descriptors, static_cast<ULONG>(4 * n));
    WRITE_REGISTER_ULONG(w.registers + acbboard::kMailbox2 / 4, 0);
    WRITE_REGISTER_ULONG(w.registers + acbboard::kPciToLocalDoorbell / 4, acbboard::kDmaDoorbell);
    if (READ_REGISTER_ULONG(w.registers + acbboard::kMailbox2 / 4) == 0) return false;
  }
  return true;
}

void bench_registers(const Windows& w) {
  constexpr int kTrips = 1'000'000;
  double ours = best_of(5, [&] {
    for (int i = 0; i < kTrips; ++i) {
      WRITE_REGISTER_ULONG(w.registers + acbboard::kMailbox2 / 4, static_cast<ULONG>(i));
      if (READ_REGISTER_ULONG(w.registers + acbboard::kMailbox2 / 4) != static_cast<ULONG>(i)) std::abort();
    }
  });
  std::printf("register_roundtrip ns_per_trip=%.1f trips_per_second=%.0f\n", ours * 1e6 / kTrips,
              kTrips / (ours / 1000));
}

void bench_dma(const Windows& w, const char* name, size_t bytes) {
  std::vector<uint8_t> board_bytes(bytes);
  for (size_t i = 0; i < bytes; ++i) board_bytes[i] = static_cast<uint8_t>(i * 13 + 1);
  const uint32_t source = 0x40100000;
  WRITE_REGISTER_BUFFER_UCHAR(reinterpret_cast<volatile UCHAR*>(w.memory) + (source & 0x0FFFFFFF), board_bytes.data(),
                              static_cast<ULONG>(bytes));
  std::vector<uint8_t> host(bytes + PAGE_SIZE);
  uint8_t* target = host.data();
  PMDL mdl = IoAllocateMdl(target, static_cast<ULONG>(bytes), FALSE, FALSE, nullptr);
  MmProbeAndLockPages(mdl, KernelMode, IoWriteAccess);
  std::memset(target, 0, bytes);  // every page touched before timing, as for the peer
  double ours = best_of(7, [&] {
    if (!dma_read(w, source, target, bytes)) std::abort();
  });
  if (std::memcmp(target, board_bytes.data(), bytes) != 0) std::abort();
  std::vector<uint8_t> peer_target(bytes, 0);
  double peer = best_of(7, [&] { std::memcpy(peer_target.data(), board_bytes.data(), bytes); });
  MmUnlockPages(mdl);
  IoFreeMdl(mdl);
  report(name, ours, peer);
  std::printf("%s ours_MBps=%.0f peer_MBps=%.0f\n", name, bytes / 1048576.0 / (ours / 1000),
              bytes / 1048576.0 / (peer / 1000));
}

}  // namespace

int main() {
  acbboard::register_board_model();
  Windows w = map_board();
  if (w.registers == nullptr || w.memory == nullptr) {
    std::fprintf(stderr, "kernel_bench: the board's windows did not map\n");
    return 1;
  }
  bench_registers(w);
  bench_dma(w, "dma_1MB", 1u << 20);
  bench_dma(w, "dma_32MB", 32u << 20);
  return 0;
}
