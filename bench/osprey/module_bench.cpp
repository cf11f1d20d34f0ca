// Pages with no trapped error through the enhancement module Osprey.zpm
// (opened: the hub started, stop mode "Stop on Errors", batch mode) over
// WHELK100 and the scripted board, beside WHELK100 over the same board
// alone, in the same run.
//
//   osprey_module_bench [pages]
//
// Prints "osprey_module_page ours_us=<x> peer_us=<y> ratio=<x/y>": the
// median over rounds of the mean time of one page (command 1, then the
// board's 64 x 32 page freed on both sides). The module
// adds its preparation (board settings read and written), the trap
// handling's read and the page accounting to each page.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "filterhub.h"
#include "machine.h"

namespace {

using Clock = std::chrono::steady_clock;

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

// One page, whose image (the board's, reached by `image_id`) is freed as a
// host would after storing it.
ZERR page(ZPMHandle handle, DWORD image_id) {
  if (ZERR status = ZPM_CallProcessProc(handle, ZPM_MSG_COMMAND, ZPM_CMD_PROCESS, 0, 0, 0)) return status;
  DWORD image = 0;
  if (ZERR status = ZPM_CallProcessProc(handle, ZPM_MSG_GET, image_id, 0, reinterpret_cast<DWORD_PTR>(&image), 4)) {
    return status;
  }
  if (image != 0) DeleteImageDesc(static_cast<ImageDesc>(image));
  return ZPM_CallProcessProc(handle, ZPM_MSG_SET, image_id, 0, 0, 4);
}

// Mean microseconds of a page over `pages` pages; -1 when a page fails.
double time_pages(ZPMHandle handle, DWORD image_id, int pages) {
  const auto t0 = Clock::now();
  for (int i = 0; i < pages; ++i) {
    if (ZERR status = page(handle, image_id)) {
      std::fprintf(stderr, "osprey_module_bench: page %d answered %d\n", i + 1, static_cast<int>(status));
      return -1;
    }
  }
  return std::chrono::duration<double, std::micro>(Clock::now() - t0).count() / pages;
}

void set_stop_mode(DWORD mode) {
  HKEY key = 0;
  RegCreateKeyExA(HKEY_CURRENT_USER, "Software\\Zivra\\Osprey\\1.0\\Settings", 0, nullptr, 0, KEY_ALL_ACCESS,
                  nullptr, &key, nullptr);
  RegSetValueExA(key, "StopMode", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&mode), sizeof mode);
  RegCloseKey(key);
}

}  // namespace

int main(int argc, char** argv) {
  const int pages = argc > 1 ? std::max(1, std::atoi(argv[1])) : 1000;
  CoInitialize(nullptr);
  if (!zbench::prepare_machine(false, "[Values]\nbScanBatch=1\n[Page]\nWidth=64\nHeight=32\n")) {
    std::fprintf(stderr, "osprey_module_bench: the registrations failed\n");
    return 1;
  }
  set_stop_mode(1);
  ZPMHandle module = 0;
  const ZPMHandle scheduler = zbench::load_scheduler();
  if (scheduler == 0 || ZPM_ProcessCreate((std::string(ZV_OUTPUT_DIR) + "/Osprey.zpm").c_str(), nullptr, &module) != 0 ||
      ZPM_CallProcessProc(module, ZPM_MSG_COMMAND, ZPM_CMD_OPEN_SOURCE, 0, 0, 0) != 0) {
    std::fprintf(stderr, "osprey_module_bench: the scheduler or the module could not be made and opened\n");
    return 1;
  }
  std::vector<double> ours, peer;
  for (int round = 0; round < 7; ++round) {
    ours.push_back(time_pages(module, 0x800B, pages));        // moved into the board's group by the module
    peer.push_back(time_pages(scheduler, 0x100F800B, pages));
    if (ours.back() < 0 || peer.back() < 0) {
      std::fprintf(stderr, "osprey_module_bench: a page failed\n");
      return 1;
    }
  }
  ZPM_CallProcessProc(module, ZPM_MSG_COMMAND, ZPM_CMD_CLOSE_SOURCE, 0, 0, 0);
  ZPM_ProcessDestroy(module);
  ZPM_ProcessDestroy(scheduler);
  CoUninitialize();
  const double x = median(ours), y = median(peer);
  std::printf("osprey_module_page ours_us=%.2f peer_us=%.2f ratio=%.2f\n", x, y, x / y);
  return 0;
}
