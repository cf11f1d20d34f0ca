// The command round trip: execute with wait of a command the board answers
// at once, through CreateFileA / DeviceIoControl, the driver acb.sys, the
// board OS stand-in, the board's interrupt and the driver's DPC, on 1 and 4
// threads. The board answers inside the doorbell, on the calling thread,
// and nothing outside this system does that work (a hand-over between two
// threads is another job), so the figures print without a peer:
// "command_roundtrip_<n>t wall_us=<x> cpu_us=<y>": wall time per round trip,
// and CPU time per round trip (all threads of the process, so a core that
// spins while a thread waits shows here).

#include <sys/resource.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <thread>
#include <vector>

#include "acb/device_interface.h"
#include "acbboard/board.h"
#include "acbboard/board_os.h"
#include "win/device.h"
#include "win/error.h"
#include "win/file.h"
#include "win/kernel/host.h"
#include "win/kernel/io.h"

extern "C" NTSTATUS DriverEntry(PDRIVER_OBJECT driver, PUNICODE_STRING registry_path);

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kRoundTrips = 20000;

struct Figures {
  double wall_us;  // per round trip
  double cpu_us;   // per round trip
};

double cpu_seconds() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return u.ru_utime.tv_sec + u.ru_stime.tv_sec + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// Runs `work(thread, count)` on `threads` threads, kRoundTrips in all.
template <typename Work>
Figures measure(int threads, Work work) {
  double cpu = cpu_seconds();
  auto start = Clock::now();
  std::vector<std::thread> pool;
  for (int t = 0; t < threads; ++t) pool.emplace_back([&, t] { work(t, kRoundTrips / threads); });
  for (std::thread& t : pool) t.join();
  double wall = std::chrono::duration<double, std::micro>(Clock::now() - start).count();
  return {wall / kRoundTrips, (cpu_seconds() - cpu) * 1e6 / kRoundTrips};
}

HANDLE bring_up_board() {
  acbboard::register_board_model();
  zwin::kernel::register_service("acb", "", DriverEntry, "acb");
  zwin::kernel::pci::SlotConfig slot;
  slot.vector = 59;
  zwin::kernel::configure_bus({slot});
  if (NTSTATUS status = zwin::kernel::load_service("acb"); status != 0) {
    std::fprintf(stderr, "acb.sys does not load: %#x\n", static_cast<unsigned>(status));
    return INVALID_HANDLE_VALUE;
  }
  HANDLE h = CreateFileA("\\\\.\\acb1", GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, 0);
  if (h == INVALID_HANDLE_VALUE) {
    std::fprintf(stderr, "\\\\.\\acb1 does not open: %lu\n", static_cast<unsigned long>(GetLastError()));
    return h;
  }
  auto& board = static_cast<acbboard::Board&>(*zwin::kernel::bus_device(1));
  board.set_os(std::make_shared<acbboard::StandInOs>(board.settings()));
  DWORD returned = 0;
  for (DWORD code : {IOCTL_ACB_RESET_ACBOS, IOCTL_ACB_INIT_ACBOS}) {
    DWORD status = 0xFFFFFFFF;
    DeviceIoControl(h, code, &status, sizeof status, nullptr, 0, &returned, nullptr);
    if (status != 0) {
      std::fprintf(stderr, "board OS control %#x: %#x\n", code, status);
      return INVALID_HANDLE_VALUE;
    }
  }
  return h;
}

// Board information (command 56): answered at once with 36 bytes.
bool board_roundtrip(HANDLE h) {
  alignas(8) uint8_t block[80] = {};
  AcbPcbHead head{};
  head.pcbClass = 346;
  head.command = acbboard::kCmdBoardInfo;
  head.flags = ACB_PCB_FLAG_WAIT;
  std::memcpy(block, &head, sizeof head);
  DWORD status = 0xFFFFFFFF;
  AcbPcbBlock in{&status, block, 20};
  DWORD returned = 0;
  DeviceIoControl(h, IOCTL_ACB_EXECUTE_PCB, &in, sizeof in, nullptr, 0, &returned, nullptr);
  return status == 0;
}

}  // namespace

int main() {
  HANDLE h = bring_up_board();
  if (h == INVALID_HANDLE_VALUE) {
    std::fprintf(stderr, "the board did not come up\n");
    return 1;
  }
  std::atomic<int> failures{0};
  for (int i = 0; i < 200; ++i) board_roundtrip(h);  // warm up
  for (int threads : {1, 4}) {
    Figures ours = measure(threads, [&](int, int count) {
      for (int i = 0; i < count; ++i)
        if (!board_roundtrip(h)) ++failures;
    });
    std::printf("command_roundtrip_%dt wall_us=%.2f cpu_us=%.2f\n", threads, ours.wall_us, ours.cpu_us);
  }
  CloseHandle(h);
  if (failures != 0) std::fprintf(stderr, "%d round trips failed\n", failures.load());
  return failures == 0 ? 0 : 1;
}
