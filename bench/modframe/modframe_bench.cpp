// Every page passes through the scheduler: command 1 hands the image handle
// through each chained module with a set, a command and a get. Measured:
// one get through the frame (a setting of the module's own table, and a
// frame setting found after it), and a run of a chain of 20 modules. The
// chained modules are enhancement schedulers with nothing to run, so the run
// measures the frame and the scheduler alone.

#include <benchmark/benchmark.h>

#include <fstream>
#include <string>

#include "temp_root.h"
#include "win/path.h"
#include "windows.h"
#include "zcl310.h"
#include "zpm310.h"

namespace {

void write(const std::string& windows, const std::string& text) {
  std::ofstream(zwin::native_path(windows.c_str()), std::ios::binary) << text;
}

// A scheduler with 20 others in its chain, made once.
ZPMHandle scheduler() {
  static const ZPMHandle handle = [] {
    zbench::temp_root();
    zwin::windows_directory_native();
    std::string text = "[Defaults]\r\nZPMPath=\r\n";
    write("C:\\WINDOWS\\Zivra200.ini", text);
    text = "[SCHEDMOD_ZPM]\r\nbEnable=1\r\nProcessCount=20\r\n";
    for (int n = 1; n <= 20; ++n) text += "Process" + std::to_string(n) + "=WHELK100.ZPM\r\n";
    write("C:\\WINDOWS\\bench.ini", text);
    ZPMHandle s = 0;
    ZPM_ProcessCreate("SCHEDMOD.ZPM", nullptr, &s);
    const char file[] = "bench.ini";
    ZPM_CallProcessProc(s, ZPM_MSG_SET, ZPM_SET_INI_FILE, 0, reinterpret_cast<DWORD_PTR>(file), sizeof file);
    ZPM_CallProcessProc(s, ZPM_MSG_COMMAND, ZPM_CMD_LOAD, 0, 0, 0);
    return s;
  }();
  return handle;
}

void BM_GetOwnSetting(benchmark::State& state) {
  const ZPMHandle s = scheduler();
  DWORD count = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(ZPM_CallProcessProc(s, ZPM_MSG_GET, 11, 0, reinterpret_cast<DWORD_PTR>(&count), 4));
  }
  if (count != 20) state.SkipWithError("the chain did not load");
}
BENCHMARK(BM_GetOwnSetting);

void BM_GetFrameSetting(benchmark::State& state) {
  const ZPMHandle s = scheduler();
  char file[256];
  for (auto _ : state) {
    benchmark::DoNotOptimize(
        ZPM_CallProcessProc(s, ZPM_MSG_GET, ZPM_SET_INI_FILE, 0, reinterpret_cast<DWORD_PTR>(file), sizeof file));
  }
}
BENCHMARK(BM_GetFrameSetting);

void BM_RunChainOf20(benchmark::State& state) {
  const ZPMHandle s = scheduler();
  for (auto _ : state) {
    ZPM_CallProcessProc(s, ZPM_MSG_SET, ZPM_SET_IMAGE, 0, 7, 4);
    benchmark::DoNotOptimize(ZPM_CallProcessProc(s, ZPM_MSG_COMMAND, ZPM_CMD_PROCESS, 0, 0, 0));
  }
}
BENCHMARK(BM_RunChainOf20);

}  // namespace
